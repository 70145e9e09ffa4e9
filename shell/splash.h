// The splash: a borderless stay-on-top window that plays ico/about.bmp in and
// out with transitions chosen at random, and stays (showing the desktop it
// covered) until the program entry frees it after the login.
#pragma once

#include <QImage>
#include <QPixmap>
#include <QWidget>

// The picture-transition control: draws the background, then the picture
// revealed by one of its transition styles at a progress of 0-100 percent.
class TPicShow : public QWidget {
    Q_OBJECT
public:
    explicit TPicShow(QWidget* parent = nullptr);

    void setPicture(const QImage& picture) { picture_ = picture; update(); }
    const QImage& picture() const { return picture_; }
    void setBackground(const QPixmap& background) { background_ = background; update(); }

    // Styles are numbered 1-150; they map onto the effects below by modulo.
    void setStyle(int style) { style_ = style; }
    int style() const { return style_; }
    static int effectCount();
    static QString effectName(int style);

    int step = 6;             // percent per frame
    int delay = 30;           // ms between frames
    bool reverse = false;

    // Runs the transition from the current progress to 100 (or, reversed,
    // to 0), one frame per `delay` ms, letting the window system work
    // between frames; emits progress after each frame.
    void execute();
    int progress() const { return progress_; }
    void setProgress(int percent);
    bool busy() const { return busy_; }

signals:
    void progressed(int percent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage picture_;
    QPixmap background_;
    int style_ = 1;
    int progress_ = 0;
    bool busy_ = false;
};

class TSplashForm : public QWidget {
    Q_OBJECT
public:
    explicit TSplashForm(QWidget* parent = nullptr);
    ~TSplashForm() override;   // FormDestroy: clears the picture

    TPicShow* PicShow;

    // Second half of the animation: at 100, once, turn round with a new
    // style after the picture has been held.
    void PicShowProgress(int percent);

    // Tests: the waits and the frame delay (ms).
    static void setTimings(int frameDelay, int hold, int end);
    static int holdMs();
    static int endMs();
    // The styles of the last start: forward and reverse.
    int forwardStyle = 0;
    int reverseStyle = 0;
};

// Creates and shows the splash and plays the picture in and out; returns the
// form, which the caller frees.  When ico/about.bmp cannot be read the form
// comes back unshown, after one message naming the file.
TSplashForm* ShowSplash();

// Removes temp/Tollvane.dat from the program folder when it is there.
void DeleteStaleVersionFile();
