// The frame's batch imports: the six file actions and the returns clean-up
// run the import jobs on the frame's connection and schedule engine and
// show their outcome in the result panel.
#pragma once

#include "imports/imports.h"

class TfrmMain;

void RegisterImportScreens(TfrmMain& frame);

// Runs one job as the frame's action does and shows its outcome in the
// result panel (the returns clean-up in a message box).  For tests.
imports::ImportOutcome RunImportOnFrame(TfrmMain& frame, imports::ImportKind kind, const QString& path);
