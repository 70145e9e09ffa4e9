#include "widgets/desktop_open.h"

#include <QDesktopServices>

namespace {
std::function<bool(const QUrl&)>& opener() {
    static std::function<bool(const QUrl&)> f;
    return f;
}
}  // namespace

bool OpenWithDesktop(const QUrl& url) {
    if (opener())
        return opener()(url);
    return QDesktopServices::openUrl(url);
}

void SetDesktopOpener(std::function<bool(const QUrl&)> f) { opener() = std::move(f); }
