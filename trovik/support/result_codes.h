// Result codes of the card-terminal library.  Success is 0 or a positive
// value (each operation states its own); every failure is one of these.
#pragma once

#include <span>
#include <string_view>

namespace trovik {

enum ResultCode : int {
    kRcInvalid = -1,            // request or argument invalid; an internal step failed
    kRcNoPortObject = -2,       // pad dialog: no serial port object
    kRcPortNotOpen = -3,        // pad dialog: pad port not open; China bank PIN field
    kRcCancelled = -4,          // input cancelled on the PC (Escape, click)
    kRcPartnerBlock = -5,       // partner data block of a royalty request invalid
    kRcNoSignData = -6,         // China bank request without signature data
    kRcNoEot = -9,              // VAN reply without closing EOT; reversal recorded
    kRcNoEnq = -15,             // VAN host sent no ENQ
    kRcNoAck = -16,             // VAN host did not acknowledge / reply missing
    kRcVanReplyInvalid = -17,   // VAN reply invalid
    kRcSendIncomplete = -21,    // socket send incomplete
    kRcSelectError = -22,       // socket select error
    kRcSelectTimeout = -23,     // socket select time-out
    kRcRecvError = -24,         // socket receive error (connection closed)
    kRcRecvTimeout = -25,       // socket receive time-out
    kRcSocketCreate = -26,      // socket could not be created
    kRcConnect = -27,           // connection failed or timed out
    kRcSocketObject = -28,      // socket object could not be created
    kRcRsaPadding = -31,        // RSA padding of the session key failed
    kRcCipher = -32,            // cipher or card-security failure
    kRcSettingsFile = -33,      // settings file missing, or TRV_SYSTEM invalid
    kRcNoWorkingKey = -35,      // HELMCORKEY empty, or PIN key index "00"
    kRcKeyBlockSystem = -36,    // key block system tag differs from TRV_SYSTEM
    kRcSettingsExist = -37,     // trv_CREATE_INI: the file exists already
    kRcKeyExchange = -39,       // start transaction: key-exchange reply invalid
    kRcBadPort = -40,           // pad export given a port of 0 or less
    kRcPortOpen = -41,          // pad port could not be opened or configured
    kRcNoPinPort = -42,         // PIN entry needed but no sign port configured
    kRcPadRead = -44,           // read error on the pad port
    kRcPadReply = -45,          // pad reply invalid
    kRcPadTimeout = -46,        // pad reply time-out; three ESC; frame incomplete
    kRcPadNak = -47,            // pad answered NAK or ESC instead of ACK
    kRcNoSignKey = -48,         // pad holds no usable sign key
    kRcDataTooLong = -49,       // signature data > 1024 or EMV data > 512 bytes
    kRcNoPinFunction = -51,     // PIN entry requested, pad has no PIN function
    kRcNoPinKey = -52,          // pad has the PIN function but no PIN key
    kRcNoDataInput = -54,       // pad has no data-input function
    kRcReadPortNotOpen = -55,   // pad port not open when a reply is read
    kRcReadNoPortObject = -56,  // no serial port object when a reply is read
    kRcQrNoText = -61,          // QR text missing
    kRcQrNoPort = -62,          // QR display without sign port
    kRcQrImage = -63,           // QR image could not be made
    kRcPortInUse = -98,         // serial port still marked in use
    kRcTooManyTerminals = -99,  // multi-terminal start: 30 or more CommInfo lines
    kRcPointsTimeout = -101,    // points dialog: no answer in time
    kRcPointsReadStart = -102,  // points dialog: read error at frame start
    kRcPointsEsc = -103,        // points dialog: pad answered ESC
    kRcPointsLength = -104,     // points dialog: length field not digits
    kRcPointsRest = -105,       // points dialog: rest of frame missing
    kRcPointsReadRest = -106,   // points dialog: read error in the rest
};

struct ResultCodeEntry {
    int code;
    std::string_view text;
};

// Every code of the table above with its description, in table order.
std::span<const ResultCodeEntry> Result_Code_Table();

// A short English description of a result code ("" for codes not in the table).
std::string_view Result_Code_Text(int code);

}  // namespace trovik
