/* The C functions of the outside card VAN library, as the payment forms call
 * them.  Every argument is a zero-terminated text in the Korean code page;
 * inputs are read, outputs are caller-owned buffers that the library fills.
 * Every function returns 0 for success, else a result code (VanErrorText).
 *
 * Each call begins with the terminal number (8 characters, blank-padded),
 * the request sequence "000001" (an empty text for the plain credit
 * approval), the developer code (6) and the merchant free information (5).
 *
 * Shared by the loader of the desk (payments/van_library.cpp) and by the
 * stand-in library of tools/van-standin, so both agree on every prototype. */
#ifndef VAVE_FDIK_ABI_H
#define VAVE_FDIK_ABI_H

#ifdef __cplusplus
extern "C" {
#endif

typedef char* fdik_s;   /* one text argument */

/* Terminal opening: 6 inputs (the 4th is "__TEST__", then the business
 * number, 10 digits, and the version "1.0"), 9 outputs of 10, 10, 40, 20,
 * 20, 30, 50, 20, 20 characters. */
typedef int (*FDIK_POSDownload_fn)(fdik_s, fdik_s, fdik_s, fdik_s, fdik_s, fdik_s,
                                   fdik_s, fdik_s, fdik_s, fdik_s, fdik_s, fdik_s, fdik_s, fdik_s, fdik_s);

/* Cash receipt: 10 inputs (+ identity, "K"/"S", "00"/"01", total, "0", VAT),
 * 7 outputs of 10, 10, 20, 10, 20, 40, 120 characters. */
typedef int (*FDIK_CashReceiptAuth_fn)(fdik_s, fdik_s, fdik_s, fdik_s, fdik_s, fdik_s, fdik_s, fdik_s, fdik_s,
                                       fdik_s, fdik_s, fdik_s, fdik_s, fdik_s, fdik_s, fdik_s, fdik_s);

/* Cash receipt cancel: 14 inputs (+ "0", identity, "K"/"S", "00"/"01",
 * total, "0", VAT, approval number, approval date yymmdd, reason), the
 * outputs of the approval. */
typedef int (*FDIK_CashReceiptCancelEx_fn)(fdik_s, fdik_s, fdik_s, fdik_s, fdik_s, fdik_s, fdik_s, fdik_s,
                                           fdik_s, fdik_s, fdik_s, fdik_s, fdik_s, fdik_s, fdik_s, fdik_s,
                                           fdik_s, fdik_s, fdik_s, fdik_s, fdik_s);

/* Credit approval: 14 inputs (+ card text, "K", months, total, "", VAT,
 * "", "", "", ""), 23 outputs (positions 15 to 37). */
typedef int (*FDIK_CreditAuth_SimpleEx_fn)(fdik_s, fdik_s, fdik_s, fdik_s, fdik_s, fdik_s, fdik_s, fdik_s,
                                           fdik_s, fdik_s, fdik_s, fdik_s, fdik_s, fdik_s, fdik_s, fdik_s,
                                           fdik_s, fdik_s, fdik_s, fdik_s, fdik_s, fdik_s, fdik_s, fdik_s,
                                           fdik_s, fdik_s, fdik_s, fdik_s, fdik_s, fdik_s, fdik_s, fdik_s,
                                           fdik_s, fdik_s, fdik_s, fdik_s, fdik_s);

/* Credit cancel: 17 inputs (+ "0", card text, "K", months, total, "", VAT,
 * approval number, approval date yymmdd, "", "", "00", ""), 23 outputs
 * (positions 18 to 40). */
typedef int (*FDIK_CreditCancel_SimpleEx_fn)(fdik_s, fdik_s, fdik_s, fdik_s, fdik_s, fdik_s, fdik_s, fdik_s,
                                             fdik_s, fdik_s, fdik_s, fdik_s, fdik_s, fdik_s, fdik_s, fdik_s,
                                             fdik_s, fdik_s, fdik_s, fdik_s, fdik_s, fdik_s, fdik_s, fdik_s,
                                             fdik_s, fdik_s, fdik_s, fdik_s, fdik_s, fdik_s, fdik_s, fdik_s,
                                             fdik_s, fdik_s, fdik_s, fdik_s, fdik_s, fdik_s, fdik_s, fdik_s);

/* Telephone approval and its cancel: 12 inputs (+ card text, "K", months,
 * total, "", VAT, telephone approval number, approval date yymmdd), 21
 * outputs (positions 13 to 33). */
typedef int (*FDIK_CreditTel_fn)(fdik_s, fdik_s, fdik_s, fdik_s, fdik_s, fdik_s, fdik_s, fdik_s, fdik_s,
                                 fdik_s, fdik_s, fdik_s, fdik_s, fdik_s, fdik_s, fdik_s, fdik_s, fdik_s,
                                 fdik_s, fdik_s, fdik_s, fdik_s, fdik_s, fdik_s, fdik_s, fdik_s, fdik_s,
                                 fdik_s, fdik_s, fdik_s, fdik_s, fdik_s, fdik_s);

#define FDIK_DOWNLOAD_INPUTS 6
#define FDIK_DOWNLOAD_OUTPUTS 9
#define FDIK_CASH_AUTH_INPUTS 10
#define FDIK_CASH_CANCEL_INPUTS 14
#define FDIK_CASH_OUTPUTS 7
#define FDIK_CREDIT_AUTH_INPUTS 14
#define FDIK_CREDIT_CANCEL_INPUTS 17
#define FDIK_CREDIT_OUTPUTS 23
#define FDIK_TEL_INPUTS 12
#define FDIK_TEL_OUTPUTS 21

#ifdef __cplusplus
}
#endif

#endif
