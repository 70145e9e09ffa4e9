// What the workbook benchmarks share: the receipt workbook's value pools, the
// fixed-seed generator that draws from them (the same rows on every run) and
// a millisecond clock.
#pragma once

#include <chrono>
#include <cstdint>

namespace receipts {

inline uint64_t state = 88172645463325252ull;
inline uint64_t next()
{
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
}

inline const char* const kFamily[] = {"김", "이", "박", "최", "정", "강", "조", "윤",
                                      "장", "임", "한", "오", "서", "신", "권"};
inline const char* const kGiven[] = {"민준", "서연", "도윤", "하은", "시우", "지유", "주원", "서윤", "예준", "지민",
                                     "하준", "수아", "지호", "채원", "준서", "다은", "건우", "지아", "현우", "소윤"};
inline const char* const kBranch[] = {"서울중앙우체국", "부산진우체국", "대구수성우체국", "국민은행 역삼지점",
                                      "신한은행 종로지점", "농협 청주지점", "우리은행 광주지점", "하나은행 대전지점"};
inline const char* const kRemark[] = {"정상수납", "지연수납", "부분수납", "재수납", "창구수납", "인터넷수납"};

inline double nowMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

} // namespace receipts
