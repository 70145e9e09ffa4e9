// Puts the page panels of sales by seller, advances, regions, returns,
// balances, discounts, income, call log, fees and the customer ledger on the
// report window's pages.  The window's own date fields of a page stay the
// visible ones; the panel's fields of the same names follow them.
#pragma once

void RegisterReportPages();
