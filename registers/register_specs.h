// The registers that follow the register pattern directly, each described
// once: collection kinds, canvassers, legal representatives, courts,
// consultants, workplaces, products and agents.
#pragma once

#include "registers/register_store.h"

#include <vector>

namespace registers {

const RegisterSpec& CollectionKindsSpec();   // TRegIncom, 수금구분
const RegisterSpec& CanvassersSpec();        // TRegContact, 섭외
const RegisterSpec& ProxiesSpec();           // TRegProxy, 대리인
const RegisterSpec& CourtsSpec();            // TRegCourt, 법원
const RegisterSpec& ConsultantsSpec();       // TRegConsult, 상담
const RegisterSpec& WorkplacesSpec();        // TRegOffice, 사업장
const RegisterSpec& ProductsSpec();          // TRegPum, 품목
const RegisterSpec& AgentsSpec();            // TRegAgent, 담당

std::vector<const RegisterSpec*> AllRegisterSpecs();
const RegisterSpec* FindRegisterSpec(const QString& form);

}  // namespace registers
