// The biller's giro settings of the installation, kept in the shared
// admin.dat [Giro] of the share folder so that every desk prints the same
// giro number: GiroNumber (7 digits), GiroBillerCode (2 characters) and
// GiroBillerName (at most 16 bytes in CP949).
#pragma once

#include <QString>

struct GiroSettings {
    QString giroNumber;
    QString billerCode;
    QString billerName;
    bool operator==(const GiroSettings&) const = default;
};

// The settings as saved ("" for a missing value).
GiroSettings LoadGiroSettings();

// Empty when the three values have their forms, else the message to show.
QString ValidateGiroSettings(const GiroSettings& settings);

// Only an administrator (grade 1) saves; the values are checked first.
// False with the message to show; nothing is written then.
bool SaveGiroSettings(const GiroSettings& settings, int userGrade, QString* error);
