/* The C interface between libtrovik.so and its Qt dialog plugin
 * libtrovik_qt.so.  The library loads the plugin only when the host program
 * already runs a QCoreApplication, so a program without Qt never loads Qt.
 * Plain C so that neither side depends on the other's C++ symbols. */
#ifndef TROVIK_QT_PLUGIN_API_H
#define TROVIK_QT_PLUGIN_API_H

#ifdef __cplusplus
extern "C" {
#endif

#define TRV_QT_API_VERSION 3

/* The window a session asks for. */
#define TRV_QT_WINDOW_PROMPT 0 /* the prompt button (pad input) */
#define TRV_QT_WINDOW_SIGN 1   /* the signature window */
#define TRV_QT_WINDOW_POINTS 2 /* the loyalty points window */

/* Keys the windows pass on: digits as '0'..'9', and these. */
#define TRV_QT_KEY_BACKSPACE 0x08
#define TRV_QT_KEY_ENTER 0x0D
#define TRV_QT_KEY_ESCAPE 0x1B
#define TRV_QT_KEY_CLOSE 0x100 /* Alt+F4 or the window manager's close */

/* The signature window's buttons, and their bits in TrvQtView.enabled. */
#define TRV_QT_SIGN_DONE 3006
#define TRV_QT_SIGN_REENTER 3007
#define TRV_QT_SIGN_CANCEL 3008
#define TRV_QT_SIGN_DONE_BIT 1u
#define TRV_QT_SIGN_REENTER_BIT 2u
#define TRV_QT_SIGN_CANCEL_BIT 4u

/* The points window's buttons: "사용 안함", the two stored numbers, the
 * keypad "7" "8" "9" "4" "5" "6" "1" "2" "3" "Clear" "0" "<--" (3018 to
 * 3029 in that order), the lottery without number, "적립+로또" and the
 * reset of the stored numbers. */
#define TRV_QT_POINTS_NOT_USED 3014
#define TRV_QT_POINTS_STORED1 3015
#define TRV_QT_POINTS_STORED2 3016
#define TRV_QT_POINTS_KEYPAD_FIRST 3018
#define TRV_QT_POINTS_KEYPAD_LAST 3029
#define TRV_QT_POINTS_LOTTERY 3030
#define TRV_QT_POINTS_ACCRUE 3031
#define TRV_QT_POINTS_RESET 3037

/* What a signature or points window shows (texts in the Korean code page). */
struct TrvQtView {
    char text[128];        /* signature: the prompt; points: the number field */
    unsigned textColour;   /* 0xRRGGBB */
    unsigned enabled;      /* signature: TRV_QT_SIGN_*_BIT; points: nonzero when the buttons take clicks */
    int emphasis;          /* signature: the button drawn bold (3006, 3007) or 0 */
    int frameShown;        /* signature: the frame around the drawing area */
    int warningShown;      /* points: "유효하지 않은 번호! " */
    char stored[2][64];    /* points: the two stored-number buttons */
};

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
    /* Version 3. */
    int window; /* TRV_QT_WINDOW_* */
    /* Called on the dialog's thread before start; the session calls
     * changed(changedContext) from any thread when its view or pen trace
     * changed. */
    void (*watch)(void* context, void (*changed)(void* changedContext), void* changedContext);
    void (*view)(void* context, struct TrvQtView* out);
    /* The pen trace since the last call, as x,y pairs (at most maxPairs);
     * the pair -1,-1 clears the drawing area.  The number of pairs. */
    int (*takePen)(void* context, int* xy, int maxPairs);
    /* A key (TRV_QT_KEY_* or a digit) and a button click (its number). */
    void (*key)(void* context, int key);
    void (*press)(void* context, int control);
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
