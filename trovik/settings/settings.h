// TrovikCfg.ini, the library's settings file beside libtrovik.so, and the
// library-wide settings loaded from it.
//
// [Config]   TRV_SYSTEM, SIGN_PORT, LOG_FLAG, SIGN_AUTO_FLAG, SIGN_SIZE_FLAG,
//            SIGN_MIN_CNT, SIGN_TIMEOUT_FLAG, POS_SECURITY_FLAG, ORVEL_POINT,
//            ORVEL_AUTO_INQ, ORVEL_POINT_RECEIPT, SIGN_ERR_MSG, VAN_KEY_CHECK
// [Ports]    COM<n>=<device> maps a COM port number to a serial device
//            (default /dev/ttyS<n-1>)
// [CommInfo] MSIP, MSIP2, MSPORT, MSPORT2, HELMCORKEY
// [IncompleteInfo] LEN, DATA (the pending reversal)
// [UserInfo] merchant texts of the terminal opening
// and <TID>_CommInfo, <TID>_IncompleteInfo, <TID>_UserInfo per terminal.
//
// Section and key names match without regard to case.  Every write replaces
// the file atomically.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace trovik {

inline constexpr const char* kSettingsFileName = "TrovikCfg.ini";

// Full path of TrovikCfg.ini (Module_Folder() / "TrovikCfg.ini").
std::filesystem::path Settings_File_Path();
bool Settings_File_Exists();

// The library-wide settings.  Start values are 0 or empty; every read
// replaces what it reads.  One transaction at a time is expected.
struct Settings {
    std::string system;          // TRV_SYSTEM: "REAL" or "TEST"
    int signPort = 0;            // SIGN_PORT: COM port of the pad, 0 = none
    int signAutoFlag = 0;        // SIGN_AUTO_FLAG
    int signSizeFlag = 0;        // SIGN_SIZE_FLAG
    int signMinCount = 0;        // SIGN_MIN_CNT (>= 10)
    int waitCount = 0;           // pad wait count: seconds x 2 (reads of ~500 ms)
    int posSecurityFlag = 0;     // POS_SECURITY_FLAG
    int pointsMode = 0;          // ORVEL_POINT / ORVEL_AUTO_INQ: 0 off, 1 on, 2 auto inquiry
    int pointsReceiptFlag = 0;   // ORVEL_POINT_RECEIPT
    std::string signErrMsg;      // SIGN_ERR_MSG with "<br>" turned into LF (CP949)
    bool vanKeyRefuse = true;    // VAN_KEY_CHECK: a host key other than van_public_key is
                                 // refused ("REFUSE", the default) or logged ("WARN")

    std::string hostPrimary;     // MSIP
    std::string hostSecondary;   // MSIP2
    int portPrimary = 0;         // MSPORT
    int portSecondary = 0;       // MSPORT2

    uint8_t cardDataKey[16] = {};     // deciphered card data working key
    char pinKeyIndex[3] = {};         // PIN key index, 2 characters
    uint8_t pinWorkingKey[16] = {};   // deciphered PIN working key

    std::string lastTid;              // TID of the last multi-terminal read
};
Settings& Library_Settings();

// The pending reversal read from [IncompleteInfo]: the record bytes and
// their length (the VAN request Part keeps and settles it).
struct PendingReversal {
    int length = 0;
    std::vector<uint8_t> bytes;
};
PendingReversal& Pending_Reversal();

// Reads SIGN_PORT (default -1) and LOG_FLAG (sets the log switch).  The sign
// port, or -33 (logged whatever the switch) when the file is missing.
int Read_Signport_Ini();

// The full readers run before each transaction.  request is the caller's
// request text; the start request begins with "020090".  1, -33, -35, -36
// (-99 for the multi-terminal start with 30 or more CommInfo sections; -1
// when the request's terminal ID cannot name a section).  The pending
// reversal is read into Pending_Reversal() and left in the file.
int Read_Inifile(std::string_view request);
int Read_Inifile_MultiUser(std::string_view request);

// After a successful terminal opening: hosts, ports, the key block (from the
// clear working keys in Library_Settings(), which hold the enciphered form
// afterwards) and the merchant texts of the start reply's merchant block
// (bytes 1-210, counted from 1).  1, or -1 when the file cannot be written
// or the block is short.
int Write_Start_Info(std::string_view merchantBlock);
int Write_Start_Info_MultiUser(std::string_view merchantBlock);

// The pending-reversal entries of [IncompleteInfo] (or <TID>_IncompleteInfo
// when tid is not empty): written as LEN "%04d" and DATA hex; removed when
// the reply that settles the reversal is decoded (with onlyRecord: only when
// the section holds that record).  1 or -1.
int Write_Pending_Reversal(std::string_view tid, const uint8_t* record, int length);
int Remove_Pending_Reversal(std::string_view tid, const uint8_t* onlyRecord = nullptr, int onlyLength = 0);

// The default file: "[CONFIG]", "TRV_SYSTEM=TEST", "SIGN_PORT=0",
// "LOG_FLAG=N" (CR LF after the first three).  Creates it only when no file
// of that name exists.  1, -37 when one exists, -1 when it cannot be made.
int Write_Default_Ini(const std::filesystem::path& file);

// The serial device of COM port n: [Ports] COM<n> of the settings file, else
// /dev/ttyS<n-1>.  An empty text for n < 1.
std::string Com_Device_Path(int comPort);

}  // namespace trovik
