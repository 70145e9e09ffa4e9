// Bank deposit slips, two a page (slots 1332 tenths of a millimetre apart),
// into the own company's account; the amount's digits one to a box.
#pragma once

#include "documents/slip_run.h"

class PrintCanvas;

struct OwnAccount {
    QString company;      // 업체명
    QString account;      // 계좌
};

struct DepositRun {
    PrintDocument document;
    QVector<StatusLogRow> log;
    int slips = 0;
};

bool PrepareDepositRun(DbConnection& db, const SlipRunRequest& request, const OwnAccount& account,
                       DepositRun* run, QString* message);

void DrawDepositSlip(PrintCanvas& canvas, int slot, const Slip& slip, const SlipCustomer& customer,
                     const OwnAccount& account, const PrintOffsets& offsets);

// x of digit i (from 1 at the left) of an n-digit amount: the last box at
// 1035, each box 52.5 to the left of the next, rounded halves to even.
int DepositDigitX(int n, int i);

// The telephone the third mailing mark names ("1": address 1, then 3, then
// 2; "2": 2, 3, 1; "3": 3, 1, 2), as area code ")" number; "" for none.
QString DepositTelephone(const SlipCustomer& customer);

QString DepositLogText(const SlipCustomer& customer, const QDate& deadline);
