// The registers that follow the register pattern directly, each described
// once: collection kinds, canvassers, legal representatives, courts,
// consultants, workplaces, products and agents.
#pragma once

#include "registers/register_store.h"

#include <vector>

namespace registers {

const RegisterTable& CollectionKindsTable();   // TRegIncom, 수금구분
const RegisterTable& CanvassersTable();        // TRegContact, 섭외
const RegisterTable& ProxiesTable();           // TRegProxy, 대리인
const RegisterTable& CourtsTable();            // TRegCourt, 법원
const RegisterTable& ConsultantsTable();       // TRegConsult, 상담
const RegisterTable& WorkplacesTable();        // TRegOffice, 사업장
const RegisterTable& ProductsTable();          // TRegPum, 품목
const RegisterTable& AgentsTable();            // TRegAgent, 담당

std::vector<const RegisterTable*> AllRegisterTables();
const RegisterTable* FindRegisterTable(const QString& form);

}  // namespace registers
