// The loader: erase, reboot, and a new program over RS232 and over USB.
#include <gtest/gtest.h>

#include <cstdio>
#include <span>
#include <string>

#include "firmware/erase_command.h"
#include "sim/sample_image.h"
#include "sim/sim_hid.h"
#include "tests/sim/test_bytes.h"
#include "tests/support/test_clock.h"

namespace mv4700 {
namespace {

using Step = ReaderModel::LoaderStep;
using testing::hexOf;

Bytes hex(const char* text) {
  return testing::hexBytes(text);
}
// The erase command is copied into Bytes so that it can be sent whole or split through std::span.
const Bytes kErase(kEraseCommand.begin(), kEraseCommand.end());

// A 4700-01 on a serial line, found at 19200 baud.
struct SerialLoader : ::testing::Test {
  // The clock is declared before the reader, because members are built in declaration order and
  // the reader is given the clock.
  testing::TestClock clock;
  ReaderModel reader{ReaderModel::Kind::New, clock};
  // The sample image carries the version text that the version command returns once the image is
  // installed.
  const Bytes image = makeSampleImage(120, "4700-01 V3.00");

  // With a settings speed of 19200, the erase has to be sent at 19200, while the loader that
  // follows speaks at 9600.
  SerialLoader() { reader.setSerialBaud(19200); }

  // What the reader answered, as "baud:hex" pieces.
  std::string send(std::span<const std::uint8_t> bytes, int baud) {
    reader.receiveSerial(bytes, baud);
    return heard();
  }
  // Reading the output takes it, so a second call returns only what was answered since; each burst
  // becomes "baud:hex " with a trailing space, as in "9600:fa ".
  std::string heard() {
    std::string out;
    for (const SerialBurst& b : reader.takeSerialOutput())
      out += std::to_string(b.baud) + ":" + hexOf(b.bytes) + " ";
    return out;
  }
  // The erase itself gets no answer. Only after the clock is advanced by the reboot time does the
  // loader announce itself with FA at 9600.
  void eraseAndWait() {
    EXPECT_EQ(send(kErase, 19200), "");
    clock.advance(reader.rebootSeconds());
    EXPECT_EQ(heard(), "9600:fa ");
  }
  // The update command 1B A8 02 is acknowledged at 9600. The speed-change byte FA has to come at
  // 57600 and is acknowledged there, and the loader then takes data frames.
  void upToData() {
    eraseAndWait();
    EXPECT_EQ(send(hex("1BA802"), 9600), "9600:fa ");
    EXPECT_EQ(send(hex("FA"), 57600), "57600:fa ");
  }
};

TEST_F(SerialLoader, StoresTheImageAndRunsItsVersion) {
  // The erase is split after its fifth byte, which shows that the reader collects a command across
  // separate receives.
  EXPECT_EQ(send(std::span(kErase).first(5), 19200), "");
  EXPECT_EQ(send(std::span(kErase).subspan(5), 19200), "");
  EXPECT_EQ(reader.mode(), ReaderModel::Mode::Rebooting);
  // While the reader reboots, an identify command is dropped.
  EXPECT_EQ(send(hex("1B00"), 19200), "");  // nobody home while it reboots
  clock.advance(reader.rebootSeconds());
  EXPECT_EQ(heard(), "9600:fa ");
  // 1B alone gets nothing; the reader answers only once A8 02 completes the update command.
  EXPECT_EQ(send(hex("1B"), 9600), "");
  EXPECT_EQ(send(hex("A802"), 9600), "9600:fa ");
  EXPECT_EQ(send(hex("FA"), 9600), "");  // the loader listens at 57600 by now
  EXPECT_EQ(send(hex("FA"), 57600), "57600:fa ");

  // Half the frames one by one, split inside a frame; the rest in one block.
  const std::size_t half = image.size() / 2;
  std::string acks;
  // A data frame is one image byte followed by the mark 55. Sending them one byte at a time splits
  // each frame across two receives, and each whole frame earns one FA.
  for (std::size_t k = 0; k < half; ++k) {
    acks += send(std::span(image).subspan(k, 1), 57600);
    acks += send(hex("55"), 57600);
  }
  Bytes rest;
  for (std::size_t k = half; k < image.size(); ++k) rest.insert(rest.end(), {image[k], 0x55});
  reader.receiveSerial(rest, 57600);
  for (const SerialBurst& b : reader.takeSerialOutput()) acks += "57600:" + hexOf(b.bytes) + " ";
  std::string expected;
  for (std::size_t k = 0; k < image.size(); ++k) expected += "57600:fa ";
  EXPECT_EQ(acks, expected);

  // FF AA is the end frame. Its acknowledgement puts the reader into Program mode with the image
  // stored.
  EXPECT_EQ(send(hex("FFAA"), 57600), "57600:fa ");
  EXPECT_EQ(reader.mode(), ReaderModel::Mode::Program);
  EXPECT_EQ(reader.storedImage(), image);
  // Back at the speed of its settings, with the version of the new program.
  EXPECT_EQ(send(hex("1B01"), 19200), "19200:1b010d" + hexOf(bytesOf("4700-01 V3.00")) + " ");
}

// Each bad case is answered with 15 at the speed the bad bytes came in at. The loader then takes a
// new update command and stays in Loader mode, and an unplug and replug bring back its FA
// announcement at 9600.
TEST_F(SerialLoader, RefusesMalformedOrOutOfOrderFramesAndStartsOver) {
  struct Case {
    const char* name;
    bool inData;
    Bytes bytes;
    int baud;
  };
  eraseAndWait();
  // Mode byte 03 replaces 02, mark 56 replaces 55, and AB replaces AA in the end frame.
  for (const Case& c : {Case{"update with another mode", false, hex("1BA803"), 9600},
                        Case{"frame with a wrong mark", true, hex("1256"), 57600},
                        Case{"end frame with a wrong mark", true, hex("FFAB"), 57600}}) {
    SCOPED_TRACE(c.name);
    if (c.inData) {
      send(hex("1BA802"), 9600);
      send(hex("FA"), 57600);
      // One good frame goes first, so that the bad frame arrives in the middle of the data.
      EXPECT_EQ(send(hex("0155"), 57600), "57600:fa ");
    }
    EXPECT_EQ(send(c.bytes, c.baud), std::to_string(c.baud) + ":15 ");
    EXPECT_EQ(send(hex("1BA802"), 9600), "9600:fa ");
    EXPECT_EQ(reader.mode(), ReaderModel::Mode::Loader);
    reader.unplug();
    reader.replug();
    EXPECT_EQ(heard(), "9600:fa ");
  }
  // Anything but the speed-change byte after the update command.
  send(hex("1BA802"), 9600);
  EXPECT_EQ(send(hex("00"), 57600), "57600:15 ");
}

TEST_F(SerialLoader, AnswersTheChosenByteAtAStepAndGivesUp) {
  // The chosen byte 07 replaces the acknowledgement of the third data frame, which shows that
  // frames are counted from zero.
  reader.faults().loaderAnswer = ReaderModel::LoaderAnswer{Step::Frame, 0x07, 2};
  upToData();
  EXPECT_EQ(send(hex("015502550355"), 57600), "57600:fa 57600:fa 57600:07 ");
  // After its chosen answer the loader gives up on the transfer and waits for the update command
  // at 9600 again.
  EXPECT_EQ(send(hex("0455"), 57600), "");  // back at 9600, waiting for the update command
  EXPECT_EQ(send(hex("1BA802"), 9600), "9600:fa ");

  // At the Ready step the byte replaces the FA that the loader announces on replug.
  reader.faults().loaderAnswer = ReaderModel::LoaderAnswer{Step::Ready, 0x0F};
  reader.unplug();
  reader.replug();
  EXPECT_EQ(heard(), "9600:0f ");
  reader.faults().loaderAnswer = ReaderModel::LoaderAnswer{Step::Update, 0x0F};
  EXPECT_EQ(send(hex("1BA802"), 9600), "9600:0f ");
  // After answering the update command with 0F, the loader does not move on, so FA at 57600 gets
  // nothing.
  EXPECT_EQ(send(hex("FA"), 57600), "");
}

TEST_F(SerialLoader, CutMidTransferLeavesALoaderThatCanStartAgain) {
  // Three frames are acknowledged, and the fourth unplugs the reader without an answer.
  reader.faults().unplugAfterLoaderFrames = 3;
  upToData();
  EXPECT_EQ(send(hex("0155025503550455"), 57600), "57600:fa 57600:fa 57600:fa ");
  EXPECT_EQ(reader.mode(), ReaderModel::Mode::Unplugged);
  // The count is turned off before the replug, so it does not cut the next transfer.
  reader.faults().unplugAfterLoaderFrames = -1;
  reader.replug();
  EXPECT_EQ(heard(), "9600:fa ");
  // The loader identifies as the new reader, so the tool finds it at 9600 and
  // can erase again, which restarts the loader.
  EXPECT_EQ(send(hex("1B00"), 9600).substr(0, 10), "9600:1b000");
  // The erase now goes at 9600, the loader's speed, rather than at the 19200 of the settings.
  EXPECT_EQ(send(kErase, 9600), "");
  clock.advance(reader.rebootSeconds());
  EXPECT_EQ(heard(), "9600:fa ");
}

TEST_F(SerialLoader, HangsAfterTheChosenFrame) {
  // Two frames are acknowledged. Nothing after them is answered, the end frame included, so no
  // image is stored and the reader stays in the loader.
  reader.faults().silentAfterLoaderFrames = 2;
  upToData();
  EXPECT_EQ(send(hex("015502550355FFAA"), 57600), "57600:fa 57600:fa ");
  EXPECT_EQ(reader.mode(), ReaderModel::Mode::Loader);
  EXPECT_TRUE(reader.storedImage().empty());
}

// The old reader ignores the erase: no answer comes, and there is no reboot even after 10 seconds.
TEST(OldReader, HasNoLoader) {
  testing::TestClock clock;
  ReaderModel reader(ReaderModel::Kind::Old, clock);
  reader.receiveSerial(kErase, 9600);
  clock.advance(10);
  EXPECT_EQ(reader.mode(), ReaderModel::Mode::Program);
  EXPECT_TRUE(reader.takeSerialOutput().empty());
}

// A 4700-01 on USB, taken through erase and reconnect to its loader.
struct UsbLoader : ::testing::Test {
  testing::TestClock clock;
  SimHidLibrary hid{clock};
  // addReader returns a reference into hid, which is declared first, so the reference stays valid
  // for the whole fixture.
  ReaderModel& reader = hid.addReader();
  HidHandle handle = 0;

  // The payload follows report id 0 in a 9-byte output report. Then `reports` input reports of 9
  // bytes each are requested, so the 81-byte buffer holds up to nine of them; reports = 0 only
  // sends.
  std::string exchange(std::initializer_list<std::uint8_t> payload, std::uint32_t reports = 1) {
    HidReport r{};
    std::copy(payload.begin(), payload.end(), r.begin() + 1);
    hid.SetOutputReport_Interrupt(handle, r.data(), 9);
    std::uint8_t buffer[81];
    std::uint32_t got = 0;
    hid.GetInputReport_Interrupt(handle, buffer, reports * 9, reports, got);
    return hexOf(std::span(buffer, got));
  }
  // Opens the first reader of a fresh count, as a host does.
  std::uint8_t openFirst() {
    // The device count is taken before Open, because index 0 refers to the most recent count;
    // Open's result is 0 when it succeeds.
    hid.GetNumHidDevices(kReaderVendorId, kReaderProductId);
    return hid.Open(handle, 0, kReaderVendorId, kReaderProductId, 0);
  }
  void reachLoader() {
    ASSERT_EQ(openFirst(), 0);
    const auto& e = kEraseCommand;
    // The erase command goes out over two output reports, its first 8 bytes and then the remaining
    // 5, and no answer is read for either.
    exchange({e[0], e[1], e[2], e[3], e[4], e[5], e[6], e[7]}, 0);
    exchange({e[8], e[9], e[10], e[11], e[12]}, 0);
    hid.Close(handle);
    clock.advance(reader.rebootSeconds());
    ASSERT_EQ(openFirst(), 0);
    // After the reboot and a new open, the loader answers 1B A8 with its fixed reply.
    ASSERT_EQ(exchange({0x1B, 0xA8}), "001ba84a502d555342");
  }
  // Two zero bytes come first, then the length, high byte before low; 300 goes as 01 2C. Two
  // reports come back: the length echoed, then an acknowledgement.
  std::string sendLength(int length) {
    return exchange({0x1B, 0xA8, 0, 0, std::uint8_t(length >> 8), std::uint8_t(length)}, 2);
  }
  std::string sendBlock(const Bytes& image, std::size_t start) {
    // Indices past the image end are sent as 0, the padding the tool sends.
    const auto at = [&](std::size_t i) { return std::uint8_t(i < image.size() ? image[i] : 0); };
    return exchange({0x1B, 0xA8, at(start), at(start + 1), at(start + 2), at(start + 3),
                     at(start + 4), at(start + 5)});
  }
};

constexpr const char* kBlockAck = "001ba8fa0000000000";

TEST_F(UsbLoader, TakesTheImageWithTheZeroPaddingTheToolSends) {
  for (int length : {79, 300, 6000, 6001, 6005}) {
    SCOPED_TRACE(length);
    const Bytes image = makeSampleImage(length, "V" + std::to_string(length));
    reachLoader();
    const int high = length >> 8, low = length & 0xFF;
    char expected[64];
    std::snprintf(expected, sizeof expected, "001ba80000%02x%02x0000001ba8fa0000000000", high, low);
    EXPECT_EQ(sendLength(length), expected);
    int blocks = 0;
    // Blocks are sent up to and including the start length + 6, so one block of pure padding
    // follows the data. For 79 the starts run 0 to 84, which makes 15 blocks, and 79 / 6 + 2 = 15.
    for (int start = 0; start <= length + 6; start += 6, ++blocks)
      ASSERT_EQ(sendBlock(image, start), kBlockAck) << start;
    EXPECT_EQ(blocks, length / 6 + 2);
    // Closing the handle is what installs the image and starts the new program, whose version is
    // read from the image.
    hid.Close(handle);
    EXPECT_EQ(reader.mode(), ReaderModel::Mode::Program);
    EXPECT_EQ(reader.storedImage(), image);
    EXPECT_EQ(reader.versionText(), "V" + std::to_string(length));
  }
}

TEST_F(UsbLoader, RefusesWhatCannotBelongToTheImage) {
  const Bytes image = makeSampleImage(100, "V");
  struct Case {
    const char* name;
    std::function<std::string(UsbLoader&)> run;
  };
  const std::vector<Case> cases{
      {"length zero", [](UsbLoader& t) { return t.sendLength(0); }},
      {"length past the program memory", [](UsbLoader& t) { return t.sendLength(32768); }},
      {"data before the length",
       [&](UsbLoader& t) {
         return t.exchange({0x1B, 0xA8, 1, 2, 3, 4, 5, 6});
       }},
      {"non-zero byte past the length",
       [&](UsbLoader& t) {
         t.sendLength(100);
         for (int s = 0; s < 96; s += 6) t.sendBlock(image, s);
         // Sixteen blocks cover bytes 0 to 95. This block holds bytes 96 to 99 and then 0 and 1,
         // and that last 1, at index 101, lies past the length of 100.
         return t.exchange({0x1B, 0xA8, 1, 2, 3, 4, 0, 1});
       }},
      {"a block past the padding",
       [&](UsbLoader& t) {
         t.sendLength(100);
         // Eighteen blocks are sent here, which is 100 / 6 + 2. The block at 112 is the
         // nineteenth; it holds only padding zeros, so it is refused for its place alone.
         for (int s = 0; s <= 106; s += 6) t.sendBlock(image, s);
         return t.sendBlock(image, 112);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reachLoader();
    EXPECT_EQ(c.run(*this), "001ba8150000000000");
    // The loader starts over and takes a new update command.
    EXPECT_EQ(exchange({0x1B, 0xA8}), "001ba84a502d555342");
    hid.Close(handle);
    // The power cycle gives the next case a fresh loader.
    reader.unplug();
    reader.replug();
  }
}

TEST_F(UsbLoader, UnpluggedMidTransferItComesBackAsTheLoader) {
  reader.faults().unplugAfterLoaderFrames = 4;
  reachLoader();
  const Bytes image = makeSampleImage(100, "V");
  sendLength(100);
  // Four blocks are acknowledged and the fifth gets nothing, so the length report does not count
  // as one of the four frames.
  for (int s = 0; s < 24; s += 6) EXPECT_EQ(sendBlock(image, s), kBlockAck);
  EXPECT_EQ(sendBlock(image, 24), "");
  // An unplugged reader is not counted among the devices.
  EXPECT_EQ(hid.GetNumHidDevices(kReaderVendorId, kReaderProductId), 0u);
  reader.replug();
  EXPECT_EQ(reader.mode(), ReaderModel::Mode::Loader);
  hid.Close(handle);
  ASSERT_EQ(openFirst(), 0);
  // The loader answers identify the way the new reader does.
  EXPECT_EQ(exchange({0x1B, 0x00}, 2).substr(0, 18), "001b00073437303049");
}

// Left without a whole program, the reader stays its loader when the host
// lets go, and a power cycle brings the loader back ready for a new update;
// with its program whole it boots that program.
TEST_F(UsbLoader, WithoutAWholeProgramAPowerCycleBringsBackTheLoader) {
  struct Case {
    const char* name;
    int blocks;
    // forget makes the reader acknowledge every block yet keep no image; 18 blocks make a whole
    // transfer of 100 bytes.
    bool forget;
    ReaderModel::Mode afterCycle;
  } cases[] = {{"stopped half way", 8, false, ReaderModel::Mode::Loader},
               {"every block acknowledged and forgotten", 18, true, ReaderModel::Mode::Loader},
               {"every block stored", 18, false, ReaderModel::Mode::Program}};
  const Bytes image = makeSampleImage(100, "V");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reader.faults().forgetImage = c.forget;
    reachLoader();
    sendLength(100);
    for (int block = 0; block < c.blocks; ++block)
      ASSERT_EQ(sendBlock(image, block * 6), kBlockAck) << block;
    hid.Close(handle);
    EXPECT_EQ(reader.mode(), c.afterCycle);
    reader.unplug();
    reader.replug();
    EXPECT_EQ(reader.mode(), c.afterCycle);
    // A reader left in Program mode is erased again by the next case's reachLoader; the other
    // cases check that no image is kept and that the loader takes a new update.
    if (c.afterCycle == ReaderModel::Mode::Program) continue;
    EXPECT_TRUE(reader.storedImage().empty());
    ASSERT_EQ(openFirst(), 0);
    EXPECT_EQ(exchange({0x1B, 0xA8}), "001ba84a502d555342");
    hid.Close(handle);
  }
}

TEST(ImageVersion, FoundThroughTheVersionAddress) {
  Bytes image = makeSampleImage(200, "ABC");
  EXPECT_EQ(textOf(imageVersionText(image)), "ABC");
  // Bytes 28 and 29 hold the version address, high byte first. 0x15C0 gives offset 0xC0, so
  // offsets count from 0x1500, and the 8 bytes of text end exactly at byte 200.
  image[28] = 0x15;
  image[29] = 0xC0;  // offset 0xC0: runs to the image end
  const std::string_view tail = "TAILTEXT";
  std::copy(tail.begin(), tail.end(), image.begin() + 0xC0);
  EXPECT_EQ(textOf(imageVersionText(image)), "TAILTEXT");
  image[29] = 0xC8;  // offset 200: past the end
  EXPECT_EQ(textOf(imageVersionText(image)), "");
  // The address is now 0x14C8, since byte 29 still holds C8.
  image[28] = 0x14;  // below the image base
  EXPECT_EQ(textOf(imageVersionText(image)), "");
}

TEST(SampleImage, HoldsItsVersionInLatin1AndRefusesWhatCannotFit) {
  const std::string version = "V\xC3\xA9";  // "Vé": two characters
  // An image of 0x43 bytes fits the version and one of 0x42 does not, so the minimum is exact; the
  // text is stored as the two bytes V and E9.
  EXPECT_EQ(sampleImageMinimumLength(version), 0x40 + 3);
  const Bytes image = makeSampleImage(0x43, version);
  ASSERT_EQ(image.size(), 0x43u);
  EXPECT_EQ(imageVersionText(image), (Bytes{'V', 0xE9}));
  EXPECT_TRUE(makeSampleImage(0x42, version).empty());
  EXPECT_TRUE(makeSampleImage(ImageReceiver::kMaxLength + 1, version).empty());
  // A version with a zero byte inside it is refused.
  EXPECT_TRUE(makeSampleImage(100, std::string("A\0B", 3)).empty());
}

TEST(ImageReceiverLimits, RS232ImageEndsAtTheProgramMemory) {
  ImageReceiver receiver;
  // With no length announced, as on RS232, the receiver takes exactly kMaxLength bytes and refuses
  // the next one.
  receiver.beginUnannounced();
  for (int i = 0; i < ImageReceiver::kMaxLength; ++i) ASSERT_TRUE(receiver.append(0x11));
  EXPECT_FALSE(receiver.append(0x11));
}

}  // namespace
}  // namespace mv4700
