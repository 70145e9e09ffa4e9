// Readers of three picture formats that Qt does not read itself: Truevision
// TGA, Kodak Photo CD (PCD, its Base resolution) and ZSoft PCX version 5.
//
// Each reader decodes a whole file into a QImage (8-bit indexed or 24-bit
// colour).  They are also registered with Qt's picture loading as the
// formats "tga", "pcd" and "pcx" (a static image plug-in; the program
// imports it with Q_IMPORT_PLUGIN(TPictureFormatPlugin)), so QImage and
// QPixmap load such files by their extension.  A file that cannot be decoded
// leaves the picture as it was, with the reader's message.
#pragma once

#include <QImage>
#include <QImageIOHandler>
#include <QImageIOPlugin>
#include <QString>

// Every reader refuses pictures above this many pixels (a damaged header
// must not make it allocate gigabytes).
constexpr qint64 kMaxPicturePixels = 64LL * 1024 * 1024;

class TTGAFile {
public:
    // Decodes `data`; false with `error` set ("Not supported or invalid
    // TGA-File") when the type or depth is not one the reader knows.  Pixels
    // the data does not reach stay black.
    bool LoadFromBytes(const QByteArray& data);
    QImage Bitmap;
    QString error;
};

class TPCDFile {
public:
    // Decodes the Base resolution (768 × 512, or 512 × 768 for a portrait
    // picture).  A file that ends before the picture data is refused
    // ("Invalid PCD-File"); pixels the data does not reach stay black.
    bool LoadFromBytes(const QByteArray& data);
    QImage Bitmap;
    QString error;
};

class TPCXFile {
public:
    // Decodes a version-5 file of 256 colours, true colour or 16 colours;
    // "Invalid PCX Version (Ver.5 needed)" or "PCX Error" otherwise.
    bool LoadFromBytes(const QByteArray& data);
    QImage Bitmap;
    QString error;
};

// Decodes a file by its extension (TGA, PCD, PCX, any case); other
// extensions go to Qt's own readers.  False with the message on a failure,
// `image` untouched.
bool LoadPicture(const QString& fileName, QImage* image, QString* error);

// The Qt image handlers of the three formats (reading only).
class TPictureBitmap : public QImageIOHandler {
public:
    enum class Kind { Tga, Pcd, Pcx };
    explicit TPictureBitmap(Kind kind) : kind_(kind) {}
    bool canRead() const override;
    bool read(QImage* image) override;
    QString lastError() const { return error_; }

private:
    Kind kind_;
    QString error_;
};

// The handlers by format, as the plug-in hands them out.
class TTGABitmap : public TPictureBitmap {
public:
    TTGABitmap() : TPictureBitmap(Kind::Tga) {}
};
class TPCDBitmap : public TPictureBitmap {
public:
    TPCDBitmap() : TPictureBitmap(Kind::Pcd) {}
};
class TPCXBitmap : public TPictureBitmap {
public:
    TPCXBitmap() : TPictureBitmap(Kind::Pcx) {}
};

class TPictureFormatPlugin : public QImageIOPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QImageIOHandlerFactoryInterface_iid FILE "picture_formats.json")

public:
    Capabilities capabilities(QIODevice* device, const QByteArray& format) const override;
    QImageIOHandler* create(QIODevice* device, const QByteArray& format = QByteArray()) const override;
};
