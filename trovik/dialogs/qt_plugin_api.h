/* The C interface between libtrovik.so and its Qt dialog plugin
 * libtrovik_qt.so.  The library loads the plugin only when the host program
 * already runs a QCoreApplication, so a program without Qt never loads Qt.
 * Plain C so that neither side depends on the other's C++ symbols. */
#ifndef TROVIK_QT_PLUGIN_API_H
#define TROVIK_QT_PLUGIN_API_H

#ifdef __cplusplus
extern "C" {
#endif

#define TRV_QT_API_VERSION 2

/* One modal pad session, seen from the window. */
struct TrvQtSession {
    void* context;
    /* The prompt's lines in the Korean code page, joined by LF, and how far
     * (pixels) the text's top is lowered. */
    const char* promptLines;
    int topOffset;
    /* Called on the dialog's thread once the window is shown; the session
     * calls postClose(closeContext) from any thread, once. */
    void (*start)(void* context, void (*postClose)(void* closeContext), void* closeContext);
    /* Escape or a click on the prompt. */
    void (*cancel)(void* context);
    /* On the dialog's thread after the modal run. */
    void (*finish)(void* context);
    /* Enter: the dialog's confirm key (the pad input ignores it). */
    void (*done)(void* context);
};

struct TrvQtApi {
    int version;
    /* 1 when a QApplication runs and the calling thread is its thread. */
    int (*usable)(void);
    void (*runModal)(const struct TrvQtSession* session);
    /* Popups (texts in the Korean code page, lines joined by LF). */
    void (*showMessage)(const char* lines, int topOffset);
    void (*showProgress)(const char* lines, int topOffset);
    void (*closeProgress)(void);
};

/* The plugin's one entry point. */
typedef const struct TrvQtApi* (*TrvQtApiEntry)(void);
#define TRV_QT_API_ENTRY "trovik_qt_api"

#ifdef __cplusplus
}
#endif

#endif
