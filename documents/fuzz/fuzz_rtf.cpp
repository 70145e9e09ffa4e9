// libFuzzer target for the RTF reader of the notice templates: any input
// either reads with no message or fails with one.
#include "documents/rtf_reader.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int argc = 1;
    static char name[] = "fuzz_rtf";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
    QTextDocument doc;
    QString error;
    const bool ok = ReadRtf(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), &doc, &error);
    if (ok == !error.isEmpty())
        std::abort();
    return 0;
}
