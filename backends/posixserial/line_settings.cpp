/*
 * Turns a port's settings text into termios values. parseLineSettings accepts a text only when the
 * shared text parser accepts it and its baud has a driver constant. rawLine then writes those
 * values onto a line's current attributes.
 */
#include "backends/posixserial/line_settings.h"

#include <utility>

#include "link/line_settings_text.h"

namespace mv4700 {

namespace {

// Linear scan over exact rates: 9600 gives B9600, while 14400 finds no entry, so its settings text
// is refused.
std::optional<speed_t> speedConstant(int baud) {
  static constexpr std::pair<int, speed_t> kSpeeds[] = {
      {50, B50},           {75, B75},           {110, B110},         {134, B134},
      {150, B150},         {200, B200},         {300, B300},         {600, B600},
      {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
      {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
      {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
      {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
      {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
      {3500000, B3500000}, {4000000, B4000000}};
  for (const auto& [rate, constant] : kSpeeds)
    if (rate == baud) return constant;
  return std::nullopt;
}

}  // namespace

std::optional<LineSettings> parseLineSettings(const std::string& text) {
  const std::optional<LineSettingsText> parsed = parseLineSettingsText(text);
  const std::optional<speed_t> speed = parsed ? speedConstant(parsed->baud) : std::nullopt;
  if (!speed) return std::nullopt;
  return LineSettings{*speed, parsed->parity, parsed->dataBits, parsed->stopBits};
}

termios rawLine(termios t, const LineSettings& settings) {
  ::cfmakeraw(&t);
  t.c_cflag |= CLOCAL | CREAD;
  // The size, stop and parity bits are cleared before they are set, so bits left over from the
  // line's old attributes cannot combine with the new ones.
  t.c_cflag &= ~(CRTSCTS | CSIZE | CSTOPB | PARENB | PARODD | CMSPAR);
  t.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK);
  static constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
  // Relies on dataBits being 5 to 8: 8 gives index 3, which is CS8.
  t.c_cflag |= kSizes[settings.dataBits - 5];
  if (settings.stopBits == 2) t.c_cflag |= CSTOPB;
  switch (settings.parity) {
    case 'E':
      t.c_cflag |= PARENB;
      break;
    case 'O':
      t.c_cflag |= PARENB | PARODD;
      break;
    case 'M':  // a parity bit that is always 1
      t.c_cflag |= PARENB | CMSPAR | PARODD;
      break;
    case 'S':  // always 0
      t.c_cflag |= PARENB | CMSPAR;
      break;
    // 'N' and any other letter leave parity off.
    default:
      break;
  }
  // With both at zero, read() returns at once with whatever is waiting, possibly nothing.
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  ::cfsetispeed(&t, settings.speed);
  ::cfsetospeed(&t, settings.speed);
  return t;
}

}  // namespace mv4700
