#pragma once

#include <string>

namespace mv4700 {

// A number as the status lines and message boxes show it: one leading blank in
// place of the sign for zero and positive numbers, a minus sign otherwise.
inline std::string signedNumberText(long long n) {
  return n < 0 ? std::to_string(n) : " " + std::to_string(n);
}

// Upper-case hexadecimal without leading zeros ("0" for zero).
inline std::string hexText(unsigned long long n) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  do {
    text.insert(text.begin(), kDigits[n % 16]);
    n /= 16;
  } while (n != 0);
  return text;
}

}  // namespace mv4700
