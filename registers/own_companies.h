// The own companies (자사): the firms in whose name the desk sells and
// collects.  A company is known by its name 업체명, the table's key.  Besides
// the printed particulars the register keeps what the payment and SMS forms
// need: the workplace code, the web-office group address, user id and link
// key, and the VAN terminal number.
#pragma once

#include "registers/register_store.h"

namespace registers {

// The edits of the register in their order, with the column each writes.
enum OwnCompanyField {
    ocName, ocBoss, ocPersonNum, ocComNum, ocZipcode, ocAddress, ocDDD, ocTel, ocSubBoss, ocBank,
    ocAccount, ocHolder, ocOfficeCode, ocGroupAddress, ocUserId, ocLinkKey, ocTerminal,
    ocFieldCount
};
const RegisterField& OwnCompanyFieldOf(int field);

enum class Answer { Yes, No, Cancel };
using AskThree = std::function<Answer(const Message&)>;

class OwnCompanyStore {
public:
    explicit OwnCompanyStore(DbConnection& db) : db_(db) {}

    // One row per company in name order, the columns in the order of the
    // fields (the link key is left out of the list: it is a secret of the
    // web-office account and shown nowhere but in its own edit).
    RowTable list();
    // The fields of one company as stored; empty when there is none.
    QStringList load(const QString& name);

    // `loaded` is the name of the company last brought into the edits.  A
    // name other than the loaded one is a new company; a new company whose
    // name is already there is refused with a warning.  Saving the loaded
    // name asks: Yes changes it, No registers it anew (refused as a
    // duplicate while the name is there), Cancel does nothing.
    SaveResult save(const QStringList& typed, const QString& loaded, const AskThree& ask);
    // Deletes the loaded company after the question; nothing when the typed
    // name is not the loaded one.
    DeleteResult remove(const QString& typedName, const QString& loaded, const Ask& ask);

    static Message ChangeQuestion();
    static Message Duplicate();

private:
    bool exists(const QString& name);
    void insert(const QStringList& typed);
    int update(const QStringList& typed);
    DbConnection& db_;
};

}  // namespace registers
