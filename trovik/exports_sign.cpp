// The signature exports trvGetSign and trvGetSignImage, and the QR display
// trv_QRCODE.
#include "trovik/include/trovik.h"

#include "trovik/dialogs/dialog_host.h"
#include "trovik/pad/pad_input.h"
#include "trovik/qr/qr_code.h"
#include "trovik/serial/serial_port.h"
#include "trovik/settings/settings.h"
#include "trovik/sign/signature.h"
#include "trovik/support/export_guard.h"
#include "trovik/support/fields.h"
#include "trovik/support/log.h"
#include "trovik/support/module.h"
#include "trovik/support/popup.h"
#include "trovik/support/result_codes.h"

#include <cstdio>
#include <cstring>
#include <openssl/crypto.h>
#include <string>
#include <vector>

using namespace trovik;

namespace {

// The longest folder or file name taken (the path buffer of the pads'
// first platform).
constexpr size_t kMaxPath = 260;

// Selects what getSign returns as hex: the key index with the pad's enciphered block, or the bytes
// of the bitmap file.
enum class SignOutput { VanData, Image };

int getSign(SignOutput what, int logFlag, int comPort, int amount, int autoFlag, int size, const char* path,
            const char* name, char* output)
{
    // Raised this early for the request entry below. A flag other than 1 lowers the switch further
    // down, after the exchange has begun and the port number has passed, so such a call refused
    // before that leaves the switch as it was.
    if (logFlag == 1)
        Set_Log_Flag(true);
    Log_Text_If(0,
                "POS_RECV: log_flag=[%d], com_port=[%d], input_amt=[%d], input_auto_flag=[%d], "
                "input_sign_size=[%d], input_sign_path=[%s], input_sign_name=[%s]",
                logFlag, comPort, amount, autoFlag, size, path ? path : "", name ? name : "");
    // Makes an early return leave an empty text, so the caller's buffer must hold at least 4 bytes
    // even when the call fails.
    if (output)
        std::memset(output, 0, 4);
    PortExchange exchange;
    if (int rc = exchange.begin())
        return rc;
    if (comPort < 1)
        return Code(Rc::BadPort);
    Set_Log_Flag(logFlag == 1);
    if (!output)
        return Code(Rc::Invalid);
    (void)Dialog_Host();
    const std::string folder = path && *path ? std::string(path) : Module_Folder().string();
    const std::string file = folder + "/" + (name && *name ? std::string(name) + ".bmp" : std::string("trv_sign.bmp"));
    // The length counts the slash and the extension: a folder of 250 bytes with the default
    // trv_sign.bmp makes 250 + 1 + 12 = 263 and is refused. Testing before the pad is contacted
    // spares the customer a signature that could not be stored.
    if (folder.size() > kMaxPath || file.size() > kMaxPath) {
        Log_Text_If(Code(Rc::Invalid), "(Error) path over %d characters ! (Make_Bitmap_File)", int(kMaxPath));
        return Code(Rc::Invalid);
    }
    char caps[6] = "  XXX";
    int rc = Check_SignPad_Popup(comPort, caps);
    if (rc < 0)
        return rc;
    SignOptions options;
    options.autoClose = autoFlag == 1;
    // VanData takes size 1 and turns the rest, 2 included, into 0; Image keeps both 1 and 2.
    options.size = what == SignOutput::VanData ? (size == 1 ? 1 : 0) : (size == 1 || size == 2 ? size : 0);
    options.minPoints = 20;
    options.timeoutReads = 60;
    char amountText[16];
    // An amount of 1004 becomes 000000001004, a negative one twelve zeros.
    std::snprintf(amountText, sizeof amountText, "%012d", amount < 0 ? 0 : amount);
    SignatureData data;
    rc = Capture_Signature(comPort, amountText, options, data);
    if (rc < 0)
        return rc;
    std::vector<uint8_t> bmp = Signature_Bmp(data.image, options.size);
    // A failed write is logged for both outputs but ends the call for Image alone, since the
    // VanData result does not come from the file.
    const bool written = !bmp.empty() && Write_File_0600(file, bmp);
    if (!written)
        Log_Text_If(Code(Rc::Invalid), "rc=[%d] Error [%s] ! (Make_Bitmap_File)", Code(Rc::Invalid), file.c_str());
    std::vector<uint8_t> result;
    if (what == SignOutput::VanData) {
        // An 8-byte block gives 2 + 8 = 10 bytes, thus 20 hex digits; an empty block leaves just
        // the index.
        result.resize(2 + data.vanBlock.size());
        std::memcpy(result.data(), data.index, 2);
        if (!data.vanBlock.empty())
            std::memcpy(result.data() + 2, data.vanBlock.data(), data.vanBlock.size());
    } else {
        if (!written)
            return Code(Rc::Invalid);
        result = bmp;
    }
    std::string hex = Bin_To_Hex(result.data(), result.size());
    for (char& ch : hex)
        if (ch >= 'a' && ch <= 'f')
            ch = char(ch - 'a' + 'A');
    // The terminator is copied too, so output needs two characters per result byte plus one. No
    // size is passed in, so the caller has to provide enough room.
    std::memcpy(output, hex.c_str(), hex.size() + 1);
    // Cleansing overwrites the characters but keeps the string's size, from which the length below
    // is taken.
    OPENSSL_cleanse(hex.data(), hex.size());
    OPENSSL_cleanse(result.data(), result.size());
    const int length = int(hex.size());
    Log_Text_If(0, "POS_SEND: rc=%d, output_msg=%s", length, std::string(size_t(length), '*').c_str());
    return length;
}

}  // namespace

extern "C" {

TRV_API int trvGetSign(int log_flag, int com_port, int input_amt, int input_auto_flag, int input_sign_size,
                       const char* input_sign_path, const char* input_sign_name, char* output_msg)
{
    return Guard_Export("trvGetSign", [&] {
        return getSign(SignOutput::VanData, log_flag, com_port, input_amt, input_auto_flag, input_sign_size,
                       input_sign_path, input_sign_name, output_msg);
    });
}

TRV_API int trvGetSignImage(int log_flag, int com_port, int input_amt, int input_auto_flag, int input_sign_size,
                            const char* input_sign_path, const char* input_sign_name, char* output_msg)
{
    return Guard_Export("trvGetSignImage", [&] {
        return getSign(SignOutput::Image, log_flag, com_port, input_amt, input_auto_flag, input_sign_size,
                       input_sign_path, input_sign_name, output_msg);
    });
}

// Checks run in the order settings file, sign port, port exchange, text, so a missing text is
// reported only once the port has been obtained.
static int trv_QRCODE_unguarded(const char* text, int seconds, const char* bmp_name)
{
    if (!Settings_File_Exists()) {
        Log_Text(Code(Rc::SettingsFile), "(Error) File does not exist %s ! (trv_QRCODE) [%s]", kSettingsFileName,
                 Settings_File_Path().string().c_str());
        return Code(Rc::SettingsFile);
    }
    int port = Read_Signport_Ini();
    // Invalid is let through here on purpose of the next test, where it ends as BadPort just like
    // port 0; other negative codes go back unchanged.
    if (port < 0 && port != Code(Rc::Invalid))
        return port;
    if (port <= 0)
        return Code(Rc::BadPort);
    PortExchange exchange;
    if (int rc = exchange.begin())
        return rc;
    (void)Dialog_Host();
    if (!text || !*text) {
        Log_Text_If(Code(Rc::QrNoText), "Input msg is null (trv_QRCODE)");
        return Code(Rc::QrNoText);
    }
    if (seconds == 0)
        seconds = 30;
    else if (seconds < 0)
        seconds = 10;
    else if (seconds > 180)
        seconds = 180;
    char caps[6] = "  XXX";
    int rc = Check_SignPad_Popup(port, caps);
    if (rc < 0)
        return rc;
    uint8_t image[2048];
    // Made after the pad check, so a pad that fails it costs no bitmap. The positive result is the
    // byte count sent on to the pad.
    int n = Make_QR_Image(text, bmp_name ? bmp_name : "", image, 2);
    if (n <= 0)
        return Code(Rc::QrImage);
    rc = Send_QR_Image(port, text, image, n, seconds);
    return rc < 0 ? rc : 1;
}

// Behind the guard, as every export: no exception leaves the library.
TRV_API int trv_QRCODE(const char* text, int seconds, const char* bmp_name)
{
    return Guard_Export("trv_QRCODE", [&] { return trv_QRCODE_unguarded(text, seconds, bmp_name); });
}

}  // extern "C"
