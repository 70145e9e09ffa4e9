// Loyalty points: the points file orvelpoint.dat beside the library (one
// SEED-enciphered record per card, mode 0600), the points dialog that asks
// for the phone number the points go to, and the points inquiry at the VAN.
// Phone numbers are never written to the log.
#pragma once

#include "trovik/dialogs/dialog_host.h"

#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

namespace trovik {

inline constexpr const char* kPointsFileName = "orvelpoint.dat";

// The plain record of a card: phone 1 (12), text 1 (10), phone 2 (12),
// text 2 (10), each NUL-padded.
struct PointsRecord {
    std::string phone1, text1, phone2, text2;
};

// The card key text: the card text cut at "=", trailing blanks removed, a
// short text padded with blanks to 12, a longer one its last 12 characters.
std::string Points_Card_Text(std::string_view card);
// 32 hexadecimal characters: the card text enciphered under the points key.
std::string Points_Card_Key(std::string_view card);

// 1 with the record, -1 when the card has no entry, -33 without the file.
int Read_Orvel_File(std::string_view card, PointsRecord& out);
// Stores the number for the card (nothing for an empty number).  1, or -1
// when the file cannot be written.
int Write_Orvel_File(std::string_view card, std::string_view phone, std::string_view pointsText);
// Removes the card's entry.
void Reset_Orvel_File(std::string_view card);

// The points dialog without its window.  With a pad port it sends D300 and
// reads the number the cardholder keys.  With a cashier window the number
// goes into the number field and the cashier chooses with the buttons and
// the keypad; without one the pad's number (10 to 12 digits) is taken as
// "적립+로또".
class OrvelPointDlg : public PadSession {
public:
    OrvelPointDlg(int signPort, std::string card, int waitLimit, bool cashierWindow = false);
    ~OrvelPointDlg() override;

    // -1 not used / invalid / timed out, 0 lottery without number, 1 with
    // the number in phone().
    int result() const { return result_.load(); }
    std::string phone() const;
    std::string number() const;   // the number field

    std::string promptText() const override;
    void start(std::function<void()> postClose) override;
    void cancel() override;  // "사용 안함"
    void done() override;    // "적립+로또" with the number field
    void finish() override;

    int window() const override { return TRV_QT_WINDOW_POINTS; }
    void watch(std::function<void()> changed) override;
    void view(TrvQtView& out) const override;
    // Digits append to the number field, Backspace removes its last
    // character; Enter, Escape and the window's close do nothing.
    void key(int code) override;
    void press(int control) override;
    void lotteryOnly();   // "휴대폰번호\n없이 로또발급": result 0
    void clear();         // "Clear": the field emptied, the pad's input again
    void resetStored();   // "등록 정보 초기화"

    // One read of the pad: 0 read on, 1 frame complete, or a code (-101..-106,
    // -55, -56).
    int ReadOrvelPointData();

private:
    void startInput();
    void readerLoop();
    void close();
    bool accept(std::string number);
    void setNumber(std::string number);
    void notify();

    int signPort_;
    std::string card_;
    int waitLimit_;
    bool cashierWindow_;
    std::string phones_[2];
    std::string buttons_[2];
    std::atomic<int> result_{-1};
    mutable std::mutex mutex_;
    std::string number_;
    std::string phone_;
    bool warning_ = false;
    bool buttonsEnabled_ = true;
    std::function<void()> changed_;
    std::atomic<int> ticks_{0};
    std::atomic<bool> stop_{false};
    std::atomic<bool> padDone_{false};
    std::atomic<bool> closePosted_{false};
    std::function<void()> postClose_;
    std::thread reader_;
    std::string frame_;
};

// Runs the points dialog: its result; for 1 phone receives the number.
int Proc_Input_OrvelInfo(int signPort, std::string_view card, std::string& phone, int waitLimit = 120);

// The points inquiry for a credit or cash-receipt request: 1, -1 (refused)
// or a negative code; the number the VAN returns is stored for the card.
int Proc_Orvel_Inq_Msg(std::string_view request);

}  // namespace trovik
