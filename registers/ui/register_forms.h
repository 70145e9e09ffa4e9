// The register forms, each over its .ui file.  Tests reach their controls by
// the names the .ui gives them.
#pragma once

#include "registers/admin_file.h"
#include "registers/own_companies.h"
#include "registers/postal_codes.h"
#include "registers/ui/code_register_form.h"

#include <QColor>

#include <memory>

namespace registers {

// Collection kinds, canvassers, legal representatives and courts: the
// pattern with nothing of their own but the courts emptying their edits.
class TRegIncom : public CodeRegisterForm {
    Q_OBJECT
public:
    TRegIncom(DbConnection& db, QWidget* parent = nullptr);
};
class TRegContact : public CodeRegisterForm {
    Q_OBJECT
public:
    TRegContact(DbConnection& db, QWidget* parent = nullptr);
};
class TRegProxy : public CodeRegisterForm {
    Q_OBJECT
public:
    TRegProxy(DbConnection& db, QWidget* parent = nullptr);
};
class TRegCourt : public CodeRegisterForm {
    Q_OBJECT
public:
    TRegCourt(DbConnection& db, QWidget* parent = nullptr);
protected:
    void afterWrite() override;
};
class TRegConsult : public CodeRegisterForm {
    Q_OBJECT
public:
    TRegConsult(DbConnection& db, QWidget* parent = nullptr);
};

// Workplaces: a click in the 기본 column makes that workplace the default;
// DefaultCode() is the code the frame takes over when the form closes.
class TRegOffice : public CodeRegisterForm {
    Q_OBJECT
public:
    TRegOffice(DbConnection& db, QWidget* parent = nullptr);
    void Load() override;
    QString DefaultCode() const;
    void SwitchDefault(int row);
};

// Products with their four defaults in admin.dat and the commission rate.
class TRegPum : public CodeRegisterForm {
    Q_OBJECT
public:
    TRegPum(DbConnection& db, QWidget* parent = nullptr, AdminFile admin = AdminFile());
    void Pick(int row) override;
    // The rate rule into the four default edits from 금액.
    void ApplyRate();
protected:
    SaveResult saveTyped(const QStringList& typed) override;
    RowTable listRows() override;
private:
    AdminFile admin_;
    QList<QLineEdit*> defaults_;
};

// Agents with their collection kind and team lists.
class TRegAgent : public CodeRegisterForm {
    Q_OBJECT
public:
    TRegAgent(DbConnection& db, QWidget* parent = nullptr, AdminFile admin = AdminFile());
    void Load() override;
    void Pick(int row) override;
    void MoveMembers(bool toTeam, bool all);
protected:
    SaveResult saveTyped(const QStringList& typed) override;
    RowTable listRows() override;
private:
    AdminFile admin_;
};

// Own companies.
class TRegOurCompany : public RegisterForm {
    Q_OBJECT
public:
    TRegOurCompany(DbConnection& db, QWidget* parent = nullptr);
    void Save() override;
    void Delete() override;
    void Load() override;
    void Pick(int row) override;
    QString LoadedName;
private:
    void fill(const QStringList& values);
    QStringList typed() const;
    OwnCompanyStore store_;
    QList<QWidget*> edits_;
};

// Deposits of unidentified payers.
class TRegNoInputBill : public RegisterForm {
    Q_OBJECT
public:
    // `newRowColour`: the session's new-workplace colour, which paints the stored
    // deposits (none given: the list's own colour).
    TRegNoInputBill(DbConnection& db, const QString& officeCode, QWidget* parent = nullptr,
                    const QColor& newRowColour = QColor());
    void Save() override;
    void Delete() override;
    void Load() override;
    void Pick(int row) override;
    // The list to a spreadsheet: every row with the titles (Ctrl+S), the
    // titles and the selected rows (Ctrl+R), or the selected rows in their
    // own places (Ctrl+A); the file is handed to the desktop's program
    // (OpenWrittenFile: without one, the box says where the file is).
    enum class Export { Whole, SelectedRows, SelectedInPlace };
    void ExportList(Export what);
private:
    QList<int> selectedRows() const;
    QString officeCode_;
};

// Postal codes with their courts.
class TRegZipcode : public RegisterForm {
    Q_OBJECT
public:
    TRegZipcode(DbConnection& db, QWidget* parent = nullptr);
    void Save() override;
    void Delete() override;
    void Load() override;   // the last search again
    void Pick(int row) override;
    void Search(const QString& prefix);
private:
    PostalRow typedRow() const;
    QList<QWidget*> edits_;
    QString lastSearch_;
    bool searched_ = false;
};

}  // namespace registers
