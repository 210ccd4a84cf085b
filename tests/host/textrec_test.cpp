#include <string>
#include <vector>

#include "console/textrec.h"
#include "tests/host/fixture.h"
#include <gtest/gtest.h>

namespace {

// A channel whose hooks collect what they carry out: each transfer and each
// flush is one chunk, so the tests see when bytes leave, not only which.
std::vector<std::string> transfers;
int flushes = 0;

void CollectTransfer(TextRec& t) {
  transfers.emplace_back(t.BufPtr, t.BufPos);
  t.BufPos = 0;
}
void CollectFlush(TextRec& t) {
  // Counted apart from the transfer so that a test can tell the end of a statement from a full
  // buffer or a direct Flush, which call the other hook.
  ++flushes;
  CollectTransfer(t);
}
void OpenCollector(TextRec& t) {
  t.InOutFunc = CollectTransfer;
  t.FlushFunc = CollectFlush;
}

TextRec& Collector() {
  // One static record serves every call, so a reference from an earlier call names the same
  // channel, and its waiting bytes are lost at the Assign below.
  static TextRec channel;
  Assign(channel, Short(""));
  channel.OpenFunc = OpenCollector;
  Rewrite(channel);
  transfers.clear();
  flushes = 0;
  return channel;
}

std::string All() {
  std::string out;
  for (const std::string& t : transfers) out += t;
  return out;
}

ShortString S(const std::string& s) {
  // The length is one byte, so a text may have at most 255 characters; 256 would wrap to 0.
  return ShortString{static_cast<uint8_t>(s.size()), s.c_str()};
}

}  // namespace

TEST(textrec, a_statement_of_256_bytes_leaves_in_one_piece) {
  TextRec& t = Collector();
  std::string a(255, 'a');
  WriteTextShortStr(t, S(a), 0);
  // 255 + 1 bytes fill the buffer exactly, and a full buffer alone sends nothing; the transfer
  // waits for WriteEnd.
  WriteTextChar(t, 'b', 0);
  EXPECT_TRUE(transfers.empty());
  WriteEnd(t);
  EXPECT_EQ(transfers.size(), size_t(1));
  EXPECT_EQ(All(), a + "b");
}

TEST(textrec, the_257th_byte_carries_out_the_first_256) {
  const struct {
    const char* name;
    bool charItems;
  } rows[] = {{"string item", false}, {"char items", true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TextRec& t = Collector();
    std::string a(255, 'a');
    WriteTextShortStr(t, S(a), 0);
    if (row.charItems) {
      WriteTextChar(t, 'b', 0);
      WriteTextChar(t, 'c', 0);
    } else {
      // This item straddles the edge of the buffer: "b" is byte 256 and leaves with the first
      // chunk, while "c" opens the next.
      WriteTextShortStr(t, S("bc"), 0);
    }
    EXPECT_EQ(transfers.size(), size_t(1));
    EXPECT_EQ(transfers.at(0), a + "b");
    WriteEnd(t);
    EXPECT_EQ(transfers.size(), size_t(2));
    EXPECT_EQ(transfers.at(1), std::string("c"));
  }
}

TEST(textrec, field_widths_pad_on_the_left) {
  // The blanks added are the width less the length, so "abc" in 5 gets 2. A width that is smaller
  // or negative adds none and never cuts the text.
  const struct {
    std::string text;
    int32_t width;
    std::string out;
  } rows[] = {{"abc", 0, "abc"},   {"abc", 2, "abc"},       {"abc", 3, "abc"},
              {"abc", 5, "  abc"}, {"abc", -7, "abc"},      {"", 3, "   "},
              {"x", 40, std::string(39, ' ') + "x"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text + "/" + std::to_string(row.width));
    TextRec& t = Collector();
    WriteTextShortStr(t, S(row.text), row.width);
    WriteEnd(t);
    EXPECT_EQ(All(), row.out);
  }
  const struct {
    int32_t width;
    std::string out;
  } chars[] = {{-1, "x"}, {0, "x"}, {1, "x"}, {2, " x"}, {4, "   x"}};
  for (const auto& row : chars) {
    SCOPED_TRACE("char/" + std::to_string(row.width));
    TextRec& t = Collector();
    WriteTextChar(t, 'x', row.width);
    WriteEnd(t);
    EXPECT_EQ(All(), row.out);
  }
}

TEST(textrec, integers_in_decimal) {
  // The sign counts towards the width: -5 in 4 gets 2 blanks. The lowest int32_t is written as a
  // subtraction because 2147483648 does not fit an int.
  const struct {
    int32_t value, width;
    std::string out;
  } rows[] = {{0, 0, "0"},     {7, 0, "7"},   {-1, 0, "-1"}, {193, 0, "193"},
              {-32768, 0, "-32768"}, {2147483647, 0, "2147483647"},
              {-2147483647 - 1, 0, "-2147483648"}, {-5, 4, "  -5"}, {12, 1, "12"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.out);
    TextRec& t = Collector();
    WriteTextSInt(t, row.value, row.width);
    WriteEnd(t);
    EXPECT_EQ(All(), row.out);
  }
}

TEST(textrec, writeln_without_items_appends_cr_lf_and_flushes) {
  TextRec& t = Collector();
  WritelnEnd(t);
  EXPECT_EQ(flushes, 1);
  EXPECT_EQ(All(), std::string("\r\n"));
}

TEST(textrec, closed_and_input_channels_take_nothing) {
  for (uint32_t mode : {fmClosed, fmInput}) {
    SCOPED_TRACE(std::to_string(mode));
    TextRec& t = Collector();
    // Only the mode changes; the collecting hooks stay in place, so anything let through would
    // show up in transfers.
    t.Mode = mode;
    WriteTextShortStr(t, S("abc"), 5);
    WriteTextSInt(t, 12, 0);
    WriteTextChar(t, 'x', 3);
    WritelnEnd(t);
    // The items, padding included, must not even reach the buffer, or a later flush could carry
    // them out.
    EXPECT_EQ(t.BufPos, 0);
    Flush(t);
    EXPECT_TRUE(All().empty());
  }
}

TEST(textrec, flush_uses_the_transfer_hook) {
  TextRec& t = Collector();
  WriteTextShortStr(t, S("abc"), 0);
  Flush(t);
  // Flush goes through InOutFunc, not FlushFunc, so the bytes arrive while the counter stays at 0.
  EXPECT_EQ(flushes, 0);
  EXPECT_EQ(All(), std::string("abc"));
}

TEST(textrec, assign_discards_waiting_bytes_and_resets_the_record) {
  TextRec& t = Collector();
  WriteTextShortStr(t, S("lost"), 0);
  Assign(t, Short("name"));
  EXPECT_TRUE(transfers.empty());
  EXPECT_EQ(t.Handle, UnusedHandle);
  EXPECT_EQ(t.Mode, fmClosed);
  EXPECT_EQ(t.BufSize, 256);
  EXPECT_EQ(t.BufPos, 0);
  EXPECT_TRUE(t.BufPtr == t.Buffer);
  // Assign also drops the collector's open hook, which is why Collector sets its own after Assign
  // each time.
  EXPECT_TRUE(t.OpenFunc == FileOpenFunc);
  EXPECT_TRUE(t.InOutFunc == nullptr && t.FlushFunc == nullptr && t.CloseFunc == nullptr);
  EXPECT_EQ(std::string(t.Name), std::string("name"));
  // The line end is stored as a length byte, 2, followed by CR and LF.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(t.LineEnd), 3), std::string("\x02\r\n"));
}

TEST(textrec, openstdio_flushes_each_statement_only_on_a_character_device) {
  const struct {
    DWORD type;
    bool flushHook;
  } rows[] = {{FILE_TYPE_CHAR, true}, {FILE_TYPE_DISK, false}, {FILE_TYPE_PIPE, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.type));
    standin::Reset();
    HANDLE h = standin::NewFile(row.type);
    TextRec t;
    OpenStdIO(t, fmOutput, h);
    EXPECT_EQ(t.Mode, fmOutput);
    EXPECT_TRUE(t.Handle == h);
    EXPECT_TRUE(t.InOutFunc == FileWriteFunc);
    EXPECT_TRUE(t.CloseFunc == FileCloseFunc);
    EXPECT_EQ(t.FlushFunc == FileWriteFunc, row.flushHook);
    WriteTextShortStr(t, S("abc"), 0);
    WriteEnd(t);
    // On a disk file or pipe FlushFunc is not set, so the end of a statement leaves "abc" in the
    // buffer until the Flush below.
    EXPECT_EQ(standin::Contents(h), std::string(row.flushHook ? "abc" : ""));
    Flush(t);
    EXPECT_EQ(standin::Contents(h), std::string("abc"));
  }
  TextRec in;
  OpenStdIO(in, fmInput, standin::NewFile(FILE_TYPE_CHAR));
  // An input channel gets no flush hook even on a character device.
  EXPECT_TRUE(in.InOutFunc == FileReadFunc && in.FlushFunc == nullptr);
}

TEST(textrec, sysinitstdio_opens_five_channels_on_three_handles) {
  standin::Reset();
  // Three separate handles, so a channel opened on the wrong one shows.
  HANDLE in = standin::NewFile(FILE_TYPE_CHAR), out = standin::NewFile(FILE_TYPE_DISK),
         err = standin::NewFile(FILE_TYPE_PIPE);
  standin::SetStdHandle(STD_INPUT_HANDLE, in);
  standin::SetStdHandle(STD_OUTPUT_HANDLE, out);
  standin::SetStdHandle(STD_ERROR_HANDLE, err);
  SysInitStdIO();
  EXPECT_TRUE(Input.Handle == in && Input.Mode == fmInput);
  EXPECT_TRUE(Output.Handle == out && Output.Mode == fmOutput);
  EXPECT_TRUE(StdOut.Handle == out && StdOut.Mode == fmOutput);
  EXPECT_TRUE(ErrOutput.Handle == err && ErrOutput.Mode == fmOutput);
  EXPECT_TRUE(StdErr.Handle == err && StdErr.Mode == fmOutput);
}
