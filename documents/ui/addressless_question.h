// The question a print run asks when some of its letters have no address to
// send them to: one customer is printed anyway or not at all; a batch prints
// them too, leaves them out, or stops.
#pragma once

#include "documents/notice_print.h"

#include <QVector>

enum class AddresslessAnswer { PrintAll, LeaveOut, Stop };

// `missing` is not empty.
AddresslessAnswer AskAboutAddresses(const QVector<AddresslessCustomer>& missing, bool oneCustomer);
