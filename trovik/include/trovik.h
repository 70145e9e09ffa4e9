/*
 * Trovik card-terminal library: the C interface of libtrovik.so.
 *
 * Texts are zero-terminated byte strings in the Korean code page (CP949).
 * Every export returns a non-negative value on success (a length, a port
 * number or 1) and a negative result code on failure; the codes are listed
 * below as TRV_ constants.  The exports run on the caller's thread and
 * expect to be called one at a time.
 *
 * The library keeps its settings file TrovikCfg.ini, its keys file
 * TrovikKeys.ini and its log folder TrvLog/ in the folder that holds
 * libtrovik.so.
 */
#ifndef TROVIK_H
#define TROVIK_H

#if defined(__GNUC__)
#define TRV_API __attribute__((visibility("default")))
#else
#define TRV_API
#endif

/* ---- Result codes ------------------------------------------------------- */

#define TRV_INVALID                (-1) /* request or argument invalid; an internal step failed */
#define TRV_NO_PORT_OBJECT         (-2) /* pad dialog: no serial port object */
#define TRV_PORT_NOT_OPEN          (-3) /* pad dialog: pad port not open; China bank PIN field */
#define TRV_CANCELLED              (-4) /* input cancelled on the PC (Escape, click) */
#define TRV_PARTNER_BLOCK          (-5) /* partner data block of a royalty request invalid */
#define TRV_NO_SIGN_DATA           (-6) /* China bank request without signature data */
#define TRV_NO_EOT                 (-9) /* VAN reply without closing EOT; reversal recorded */
#define TRV_NO_ENQ                 (-15) /* VAN host sent no ENQ */
#define TRV_NO_ACK                 (-16) /* VAN host did not acknowledge / reply missing */
#define TRV_VAN_REPLY_INVALID      (-17) /* VAN reply invalid */
#define TRV_SEND_INCOMPLETE        (-21) /* socket send incomplete */
#define TRV_SELECT_ERROR           (-22) /* socket select error */
#define TRV_SELECT_TIMEOUT         (-23) /* socket select time-out */
#define TRV_RECV_ERROR             (-24) /* socket receive error (connection closed) */
#define TRV_RECV_TIMEOUT           (-25) /* socket receive time-out */
#define TRV_SOCKET_CREATE          (-26) /* socket could not be created */
#define TRV_CONNECT                (-27) /* connection failed or timed out */
#define TRV_SOCKET_OBJECT          (-28) /* socket object could not be created */
#define TRV_RSA_PADDING            (-31) /* RSA padding of the session key failed */
#define TRV_CIPHER                 (-32) /* cipher or card-security failure */
#define TRV_SETTINGS_FILE          (-33) /* settings file missing, or TRV_SYSTEM invalid */
#define TRV_NO_WORKING_KEY         (-35) /* HELMCORKEY empty, or PIN key index "00" */
#define TRV_KEY_BLOCK_SYSTEM       (-36) /* key block system tag differs from TRV_SYSTEM */
#define TRV_SETTINGS_EXIST         (-37) /* trv_CREATE_INI: the file exists already */
#define TRV_KEY_EXCHANGE           (-39) /* start transaction: key-exchange reply invalid */
#define TRV_BAD_PORT               (-40) /* pad export given a port of 0 or less */
#define TRV_PORT_OPEN              (-41) /* pad port could not be opened or configured */
#define TRV_NO_PIN_PORT            (-42) /* PIN entry needed but no sign port configured */
#define TRV_PAD_READ               (-44) /* read error on the pad port */
#define TRV_PAD_REPLY              (-45) /* pad reply invalid */
#define TRV_PAD_TIMEOUT            (-46) /* pad reply time-out; three ESC; frame incomplete */
#define TRV_PAD_NAK                (-47) /* pad answered NAK or ESC instead of ACK */
#define TRV_NO_SIGN_KEY            (-48) /* pad holds no usable sign key */
#define TRV_DATA_TOO_LONG          (-49) /* signature data > 1024 or EMV data > 512 bytes */
#define TRV_NO_PIN_FUNCTION        (-51) /* PIN entry requested, pad has no PIN function */
#define TRV_NO_PIN_KEY             (-52) /* pad has the PIN function but no PIN key */
#define TRV_NO_DATA_INPUT          (-54) /* pad has no data-input function */
#define TRV_READ_PORT_NOT_OPEN     (-55) /* pad port not open when a reply is read */
#define TRV_READ_NO_PORT_OBJECT    (-56) /* no serial port object when a reply is read */
#define TRV_QR_NO_TEXT             (-61) /* QR text missing */
#define TRV_QR_NO_PORT             (-62) /* QR display without sign port */
#define TRV_QR_IMAGE               (-63) /* QR image could not be made */
#define TRV_PORT_IN_USE            (-98) /* serial port still marked in use */
#define TRV_TOO_MANY_TERMINALS     (-99) /* multi-terminal start: 30 or more CommInfo lines */
#define TRV_POINTS_TIMEOUT         (-101) /* points dialog: no answer in time */
#define TRV_POINTS_READ_START      (-102) /* points dialog: read error at frame start */
#define TRV_POINTS_ESC             (-103) /* points dialog: pad answered ESC */
#define TRV_POINTS_LENGTH          (-104) /* points dialog: length field not digits */
#define TRV_POINTS_REST            (-105) /* points dialog: rest of frame missing */
#define TRV_POINTS_READ_REST       (-106) /* points dialog: read error in the rest */

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Settings ---------------------------------------------------------- */

/* SIGN_PORT of TrovikCfg.ini (0 = no pad).
 * Returns: the port number (>= 0); TRV_INVALID when SIGN_PORT is missing; TRV_SETTINGS_FILE without a settings file. */
TRV_API int trv_GET_SIGNPORT(void);

/* Stores sign_port as SIGN_PORT (0 = no pad); a negative port shows the pad-check message first.
 * Returns: 1 when written; TRV_INVALID for a negative or too large port or a missing key; TRV_SETTINGS_FILE without a settings file. */
TRV_API int trv_SET_SIGNPORT(int sign_port);

/* out (at least 4 bytes) receives the first characters of LOG_FLAG, SIGN_AUTO_FLAG and SIGN_SIZE_FLAG.
 * Returns: 1; TRV_SETTINGS_FILE without a settings file. */
TRV_API int trv_GET_Flag(char* out);

/* flags: three characters for LOG_FLAG ("Y"/"N", any case), SIGN_AUTO_FLAG ("Y"/"N") and SIGN_SIZE_FLAG
 * ("0"/"1"); any other character keeps the stored value.  out (at least 4 bytes) receives the result.
 * Returns: 1; TRV_SETTINGS_FILE without a settings file. */
TRV_API int trv_SET_Flag(const char* flags, char* out);

/* Writes the default TrovikCfg.ini.
 * Returns: 1 when written; TRV_SETTINGS_EXIST when the file exists already (it is left unchanged). */
TRV_API int trv_CREATE_INI(void);

/* ---- Pad input ---------------------------------------------------------- */

/* Reads the characters the customer keys on the sign pad (at most 16) into output_msg (at least 17 bytes).
 * Returns: 1; TRV_CANCELLED, TRV_PAD_TIMEOUT, TRV_PORT_IN_USE or another negative code. */
TRV_API int trv_PAD(char* output_msg, int wait_seconds);

/* As trv_PAD, showing message as the prompt ("<br>" starts a new line).
 * Returns: as trv_PAD. */
TRV_API int trv_PAD_DispMsg(char* output_msg, int wait_seconds, const char* message);

/* As trv_PAD on the given COM port; log_flag 1 turns the log on.
 * Returns: as trv_PAD, and TRV_BAD_PORT for a port of 0 or less. */
TRV_API int trvGetInfo(int log_flag, int com_port, int wait_seconds, char* output_msg);

/* PIN entry on the pad: out (at least 18 bytes) receives the PIN key index (2 characters) and the 16-byte PIN block.
 * Returns: 18; TRV_NO_PIN_FUNCTION, TRV_NO_PIN_KEY, TRV_BAD_PORT or another negative code. */
TRV_API int trvGetPass(int log_flag, int com_port, int amount, char* out);

/* ---- VAN transactions --------------------------------------------------- */

/* One VAN transaction from the fixed-position request input_msg (the first six characters select the
 * kind: credit "020010".."020016", cheque "020015", China bank "020017", points "02003x", membership
 * "020033".."042034", cash receipt "02004x", terminal start "020090", prepaid "05005x", partner credit
 * "0200x1" and partner data).  output_msg (2048 bytes) receives the output text.
 * Returns: 1; 2 for a credit approval flagged "S" or "T"; TRV_NO_EOT after a reversal; another negative code. */
TRV_API int trv_POS(const char* input_msg, char* output_msg);

/* As trv_POS with the caller's signature (sign_data: hexadecimal text of at most 1024 bytes, sign_len its
 * characters) for the credit and partner credit kinds; for the China bank and points kinds sign_data is the
 * PIN data (18 bytes as trvGetPass gives them).
 * Returns: as trv_POS; TRV_DATA_TOO_LONG for a signature over 1024 bytes. */
TRV_API int trv_POS_SIGN(const char* input_msg, const char* sign_data, int sign_len, char* output_msg);

/* As trv_POS_SIGN with the PIN data apart (pass_data, pass_len) for the China bank and points kinds.
 * Returns: as trv_POS_SIGN. */
TRV_API int trv_POS_SIGN2(const char* input_msg, const char* sign_data, int sign_len, const char* pass_data,
                          int pass_len, char* output_msg);

/* IC-card transactions "010010", "040010" and "010078" with the card's EMV data (hexadecimal text of at most
 * 512 bytes).  issuer_data receives the reply's issuer data bytes and issuer_len their count as text.
 * Returns: as trv_POS; TRV_DATA_TOO_LONG for EMV data over 512 bytes. */
TRV_API int trv_POS_EMV(const char* input_msg, const char* emv_data, int emv_len, char* output_msg,
                        unsigned char* issuer_data, char* issuer_len);

/* Renews the sign pad's keys on com_port with the host of the system named at input_msg characters 14-17.
 * Returns: 1 (a refusal is in output_msg); TRV_BAD_PORT, TRV_INVALID, TRV_PORT_IN_USE, a pad or link code. */
TRV_API int trvKeyChange(int log_flag, int com_port, const char* input_msg, char* output_msg);

/* ---- Signatures and QR ------------------------------------------------- */

/* Captures a signature on the pad at com_port showing input_amt; writes the bitmap
 * <input_sign_path>/<input_sign_name>.bmp (empty path: the library's folder; empty name: trv_sign.bmp) and
 * puts the pad's enciphered VAN signature data (key index and block) into output_msg as upper-case hex.
 * input_auto_flag 1 closes the dialog when the signature is complete; input_sign_size 1 = 128x64, else 120x32.
 * Returns: the hex text's length; TRV_BAD_PORT, TRV_CANCELLED, TRV_PORT_IN_USE or a pad code. */
TRV_API int trvGetSign(int log_flag, int com_port, int input_amt, int input_auto_flag, int input_sign_size,
                       const char* input_sign_path, const char* input_sign_name, char* output_msg);

/* As trvGetSign, with the bitmap file's bytes as the hex text (input_sign_size 2: the pad's data as 128x64).
 * Returns: the hex text's length; TRV_INVALID when the bitmap cannot be written; as trvGetSign. */
TRV_API int trvGetSignImage(int log_flag, int com_port, int input_amt, int input_auto_flag, int input_sign_size,
                            const char* input_sign_path, const char* input_sign_name, char* output_msg);

/* Shows text as a QR code on the sign pad (SIGN_PORT) for seconds (0: 30, negative: 10, at most 180); the
 * QR bitmap is written to bmp_name ("" = tmpqr.bmp in the current folder).  Texts whose symbol would not fit
 * the pad's 48 x 48 image (over 17 bytes of UTF-8) are refused with TRV_QR_IMAGE.
 * Returns: 1; TRV_SETTINGS_FILE, TRV_BAD_PORT, TRV_QR_NO_TEXT, TRV_QR_IMAGE, TRV_PORT_IN_USE or a pad code. */
TRV_API int trv_QRCODE(const char* text, int seconds, const char* bmp_name);

#ifdef __cplusplus
}
#endif

#endif /* TROVIK_H */
