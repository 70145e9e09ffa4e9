// The desk's batch imports: the six file actions run the import jobs on a
// thread of their own (import_runner.h); the returns clean-up runs at once
// on the desk's connection.  Each shows its outcome in the host's batch
// panel (widgets/screen_host.h).
#pragma once

#include "imports/imports.h"

class ScreenHost;
struct DeskSession;

// The jobs run for the session's user and default workplace.
void RegisterImportScreens(ScreenHost& host, const DeskSession& session);

// Runs one job as the desk's action does and shows its outcome in the
// batch panel (the returns clean-up in a message box); returns once the
// job has ended, the desk taking events meanwhile.  The imports are
// registered with `host` first.  For tests.
imports::ImportOutcome RunImportOnFrame(ScreenHost& host, imports::ImportKind kind, const QString& path);
