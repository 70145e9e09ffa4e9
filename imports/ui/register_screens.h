// The frame's batch imports: the six file actions run the import jobs on a
// thread of their own (import_runner.h); the returns clean-up runs on the
// frame's connection and schedule engine.  Each shows its outcome in the
// result panel.
#pragma once

#include "imports/imports.h"

class TfrmMain;
struct DeskSession;

// The jobs run for the session's user and default workplace.
void RegisterImportScreens(TfrmMain& frame, const DeskSession& session);

// Runs one job as the frame's action does and shows its outcome in the
// result panel (the returns clean-up in a message box); returns once the
// job has ended, the desk taking events meanwhile.  For tests.
imports::ImportOutcome RunImportOnFrame(TfrmMain& frame, imports::ImportKind kind, const QString& path);
