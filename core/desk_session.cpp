/*
 * Passes the request on to ShareFolder(), asking anew on each call.
 */
#include "core/desk_session.h"

#include "core/app_paths.h"

QString DeskSession::shareFolder() { return ShareFolder(); }
