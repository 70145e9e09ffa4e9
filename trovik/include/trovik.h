/*
 * Trovik card-terminal library: the C interface of libtrovik.so.
 *
 * Texts are zero-terminated byte strings in the Korean code page (CP949).
 * Every export returns a non-negative value on success (a length, a port
 * number or 1) and a negative result code on failure; the codes are listed
 * in the README's Trovik section.  The exports run on the caller's thread
 * and expect to be called one at a time.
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

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Settings ---------------------------------------------------------- */

/* The sign pad's COM port number stored in TrovikCfg.ini (0 = no pad),
 * -1 when SIGN_PORT is missing, -33 when the settings file is missing. */
TRV_API int trv_GET_SIGNPORT(void);

/* Stores sign_port as SIGN_PORT (0 = no pad).  1 when written; -1 for a
 * negative sign_port (after the pad-check message) or when SIGN_PORT is
 * missing from the file; -33 when the settings file is missing. */
TRV_API int trv_SET_SIGNPORT(int sign_port);

/* out (at least 4 bytes) receives the first characters of LOG_FLAG,
 * SIGN_AUTO_FLAG and SIGN_SIZE_FLAG.  1, or -33 without a settings file. */
TRV_API int trv_GET_Flag(char* out);

/* flags: three characters for LOG_FLAG ("Y"/"N", any case), SIGN_AUTO_FLAG
 * ("Y"/"N") and SIGN_SIZE_FLAG ("0"/"1"); any other character keeps the
 * stored value.  out (at least 4 bytes) receives the three resulting
 * characters.  1, or -33 without a settings file. */
TRV_API int trv_SET_Flag(const char* flags, char* out);

/* Writes the default TrovikCfg.ini.  1 when written, -37 when the file
 * exists already (it is left unchanged). */
TRV_API int trv_CREATE_INI(void);

/* ---- Pad input ---------------------------------------------------------- */

/* Reads the characters the customer keys on the sign pad (at most 16) into
 * output_msg (at least 17 bytes) within wait_seconds.  1, or a negative
 * code (-4 cancelled on the PC, -46 no key in time or cancelled on the pad,
 * -98 port still marked in use, ...). */
TRV_API int trv_PAD(char* output_msg, int wait_seconds);

/* As trv_PAD, showing message as the prompt ("<br>" starts a new line). */
TRV_API int trv_PAD_DispMsg(char* output_msg, int wait_seconds, const char* message);

/* As trv_PAD on the given COM port; log_flag 1 turns the log on. */
TRV_API int trvGetInfo(int log_flag, int com_port, int wait_seconds, char* output_msg);

/* PIN entry on the pad: out (at least 18 bytes) receives the PIN key index
 * (2 characters) and the 16-byte PIN block; the result is 18, or a
 * negative code. */
TRV_API int trvGetPass(int log_flag, int com_port, int amount, char* out);

#ifdef __cplusplus
}
#endif

#endif /* TROVIK_H */
