// Result codes of the card-terminal library.  Success is 0 or a positive
// value (each operation states its own); every failure is one of these.
//
// The codes are the public header's TRV_ constants: the one list below names
// each with its constant and a short description, and the enum, the table
// and the descriptions are made from it, so an internal code cannot differ
// from the published one.
#pragma once

#include "trovik/include/trovik.h"

#include <span>
#include <string_view>

namespace trovik {

// X(name, public constant, description)
#define TROVIK_RESULT_CODES(X) \
    X(Invalid, TRV_INVALID, "request or argument invalid") \
    X(NoPortObject, TRV_NO_PORT_OBJECT, "no serial port object for the pad dialog") \
    X(PortNotOpen, TRV_PORT_NOT_OPEN, "pad port not open for the pad dialog") \
    X(Cancelled, TRV_CANCELLED, "input cancelled") \
    X(PartnerBlock, TRV_PARTNER_BLOCK, "partner data block invalid") \
    X(NoSignData, TRV_NO_SIGN_DATA, "China bank request without signature data") \
    X(NoEot, TRV_NO_EOT, "VAN reply without EOT, reversal recorded") \
    X(NoEnq, TRV_NO_ENQ, "VAN host sent no ENQ") \
    X(NoAck, TRV_NO_ACK, "VAN host did not acknowledge") \
    X(VanReplyInvalid, TRV_VAN_REPLY_INVALID, "VAN reply invalid") \
    X(SendIncomplete, TRV_SEND_INCOMPLETE, "socket send incomplete") \
    X(SelectError, TRV_SELECT_ERROR, "socket select error") \
    X(SelectTimeout, TRV_SELECT_TIMEOUT, "socket select time-out") \
    X(RecvError, TRV_RECV_ERROR, "socket receive error") \
    X(RecvTimeout, TRV_RECV_TIMEOUT, "socket receive time-out") \
    X(SocketCreate, TRV_SOCKET_CREATE, "socket could not be created") \
    X(Connect, TRV_CONNECT, "connection to the host failed") \
    X(SocketObject, TRV_SOCKET_OBJECT, "socket object could not be created") \
    X(RsaPadding, TRV_RSA_PADDING, "RSA padding failed") \
    X(Cipher, TRV_CIPHER, "cipher or card-security failure") \
    X(SettingsFile, TRV_SETTINGS_FILE, "settings file missing or TRV_SYSTEM invalid") \
    X(NoWorkingKey, TRV_NO_WORKING_KEY, "terminal not opened (no working key) or PIN key index 00") \
    X(KeyBlockSystem, TRV_KEY_BLOCK_SYSTEM, "key block system differs from TRV_SYSTEM") \
    X(SettingsExist, TRV_SETTINGS_EXIST, "settings file exists") \
    X(KeyExchange, TRV_KEY_EXCHANGE, "key-exchange reply invalid") \
    X(BadPort, TRV_BAD_PORT, "pad port number 0 or less") \
    X(PortOpen, TRV_PORT_OPEN, "pad port could not be opened") \
    X(NoPinPort, TRV_NO_PIN_PORT, "PIN entry without sign port") \
    X(PadRead, TRV_PAD_READ, "pad read error") \
    X(PadReply, TRV_PAD_REPLY, "pad reply invalid") \
    X(PadTimeout, TRV_PAD_TIMEOUT, "pad reply time-out") \
    X(PadNak, TRV_PAD_NAK, "pad answered NAK or ESC") \
    X(NoSignKey, TRV_NO_SIGN_KEY, "pad holds no usable sign key") \
    X(DataTooLong, TRV_DATA_TOO_LONG, "signature or EMV data too long") \
    X(NoPinFunction, TRV_NO_PIN_FUNCTION, "pad has no PIN function") \
    X(NoPinKey, TRV_NO_PIN_KEY, "pad has no PIN key") \
    X(NoDataInput, TRV_NO_DATA_INPUT, "pad has no data input") \
    X(ReadPortNotOpen, TRV_READ_PORT_NOT_OPEN, "pad port not open when reading") \
    X(ReadNoPortObject, TRV_READ_NO_PORT_OBJECT, "no serial port object when reading") \
    X(QrNoText, TRV_QR_NO_TEXT, "QR text missing") \
    X(QrNoPort, TRV_QR_NO_PORT, "QR display without sign port") \
    X(QrImage, TRV_QR_IMAGE, "QR image could not be made") \
    X(PortInUse, TRV_PORT_IN_USE, "serial port still in use") \
    X(TooManyTerminals, TRV_TOO_MANY_TERMINALS, "too many terminals") \
    X(PointsTimeout, TRV_POINTS_TIMEOUT, "points: no answer in time") \
    X(PointsReadStart, TRV_POINTS_READ_START, "points: read error at frame start") \
    X(PointsEsc, TRV_POINTS_ESC, "points: pad answered ESC") \
    X(PointsLength, TRV_POINTS_LENGTH, "points: length field not digits") \
    X(PointsRest, TRV_POINTS_REST, "points: rest of frame missing") \
    X(PointsReadRest, TRV_POINTS_READ_REST, "points: read error in the rest of the frame")

enum class Rc : int {
#define TROVIK_RC_ENUMERATOR(name, constant, text) name = constant,
    TROVIK_RESULT_CODES(TROVIK_RC_ENUMERATOR)
#undef TROVIK_RC_ENUMERATOR
};

// The code as an int, the way the exports and the internal steps that also
// return a length or a count pass it on.
constexpr int Code(Rc rc) { return static_cast<int>(rc); }

struct ResultCodeEntry {
    int code;
    std::string_view text;
};

// Every code of the list above with its description, in list order.
std::span<const ResultCodeEntry> Result_Code_Table();

// A short English description of a result code ("" for codes not in the table).
std::string_view Result_Code_Text(int code);

}  // namespace trovik
