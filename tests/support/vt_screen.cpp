#include "tests/support/vt_screen.h"

#include <algorithm>
#include <cstdlib>

namespace {

const char32_t kSecondHalf = 0xFFFFFFFF;

// East Asian wide and full-width characters take two columns in a terminal.
bool Wide(char32_t c) {
  static const struct {
    char32_t from, to;
  } ranges[] = {{0x1100, 0x115F},   {0x2E80, 0x303E},   {0x3041, 0x33FF},   {0x3400, 0x4DBF},
                {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},
                {0xFE30, 0xFE4F},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x1F300, 0x1F64F},
                {0x1F900, 0x1F9FF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD}};
  for (const auto& r : ranges)
    if (c >= r.from && c <= r.to) return true;
  return false;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

}  // namespace

VtScreen::VtScreen(int width, int height)
    : width_(width), height_(height), cells_(size_t(height), std::u32string(size_t(width), U' ')),
      bottom_(height - 1) {}

void VtScreen::Feed(const std::string& bytes) {
  for (char ch : bytes) {
    unsigned char c = static_cast<unsigned char>(ch);
    switch (state_) {
      case kText:
        if (utf8Left_ > 0 && (c & 0xC0) == 0x80) {
          utf8_ = (utf8_ << 6) | (c & 0x3F);
          if (--utf8Left_ == 0) Print(utf8_);
        } else if (c >= 0xF0) {
          utf8_ = c & 0x07, utf8Left_ = 3;
        } else if (c >= 0xE0) {
          utf8_ = c & 0x0F, utf8Left_ = 2;
        } else if (c >= 0xC0) {
          utf8_ = c & 0x1F, utf8Left_ = 1;
        } else if (c == 0x1b) {
          utf8Left_ = 0;
          state_ = kEscape;
          sequence_ = "\x1b";
        } else if (c < 0x20 || c == 0x7f) {
          utf8Left_ = 0;
          Control(c);
        } else {
          utf8Left_ = 0;
          Print(c);
        }
        break;
      case kEscape:
        sequence_ += ch;
        if (ch == '[') {
          state_ = kCsi;
        } else if (ch == ']' || ch == 'P' || ch == '_' || ch == '^') {
          state_ = kString;  // OSC, DCS, APC, PM: up to BEL or ST
        } else if (c >= 0x20 && c <= 0x2f) {
          state_ = kEscapeIntermediate;  // such as ESC ( B, a character set
        } else {
          state_ = kText;
          Escape(ch);
        }
        break;
      case kEscapeIntermediate:
        sequence_ += ch;
        if (c < 0x20 || c > 0x2f) {
          state_ = kText;
          EscapeIntermediate();
        }
        break;
      case kCsi:
        sequence_ += ch;
        if (c >= 0x40 && c <= 0x7e) {
          state_ = kText;
          Csi(ch);
        }
        break;
      case kString:
        if (c == 0x07) state_ = kText;
        if (c == 0x1b) state_ = kStringEscape;
        break;
      case kStringEscape:
        state_ = c == 0x1b ? kStringEscape : kText;
        break;
    }
  }
}

void VtScreen::Print(char32_t c) {
  const bool wide = Wide(c);
  if (pendingWrap_ || (wide && x_ == width_ - 1)) {
    pendingWrap_ = false;
    x_ = 0;
    LineFeed();
  }
  cells_[size_t(y_)][size_t(x_)] = c;
  if (wide) cells_[size_t(y_)][size_t(x_) + 1] = kSecondHalf;
  x_ += wide ? 2 : 1;
  if (x_ >= width_) {
    x_ = width_ - 1;
    pendingWrap_ = true;
  }
}

void VtScreen::Control(unsigned char c) {
  switch (c) {
    case '\b':
      if (x_ > 0) --x_;
      break;
    case '\t':
      x_ = std::min(width_ - 1, (x_ / 8 + 1) * 8);
      break;
    case '\n':
    case '\v':
    case '\f':
      LineFeed();
      break;
    case '\r':
      x_ = 0;
      break;
    default:  // BEL and the rest draw nothing
      return;
  }
  pendingWrap_ = false;
}

void VtScreen::Escape(char final) {
  pendingWrap_ = false;
  switch (final) {
    case '7':
      savedX_ = x_, savedY_ = y_;
      break;
    case '8':
      x_ = savedX_, y_ = savedY_;
      break;
    case 'D':
      LineFeed();
      break;
    case 'E':
      x_ = 0;
      LineFeed();
      break;
    case 'M':
      if (y_ == top_)
        ScrollDown(top_, bottom_, 1);
      else if (y_ > 0)
        --y_;
      break;
    case 'c':
      *this = VtScreen(width_, height_);
      break;
    case '=':
    case '>':
      break;  // keypad modes
    default:
      Note(sequence_);
  }
}

// ESC, intermediates, final: only the character sets, ESC ( B and its kin,
// which draw no cell, are known.
void VtScreen::EscapeIntermediate() {
  const char first = sequence_[1];
  if (first != '(' && first != ')' && first != '*' && first != '+') Note(sequence_);
}

int VtScreen::Param(size_t i, int fallback) const {
  // Between "ESC [" (and a private marker) and the final byte.
  std::string body = sequence_.substr(2, sequence_.size() - 3);
  if (!body.empty() && (body[0] == '?' || body[0] == '>' || body[0] == '<' || body[0] == '='))
    body.erase(0, 1);
  size_t at = 0;
  for (size_t n = 0; n < i; ++n) {
    at = body.find(';', at);
    if (at == std::string::npos) return fallback;
    ++at;
  }
  if (at >= body.size() || body[at] < '0' || body[at] > '9') return fallback;
  return std::atoi(body.c_str() + at);
}

void VtScreen::Csi(char final) {
  const bool isPrivate = sequence_.size() > 2 && sequence_[2] >= 0x3c && sequence_[2] <= 0x3f;
  const char intermediate = sequence_.size() > 3 ? sequence_[sequence_.size() - 2] : 0;
  // With an intermediate byte, only the cursor's shape (CSI Ps SP q), which
  // draws nothing, is known: a rectangle copied or filled (DECCRA $v, DECFRA
  // $x) or a soft reset (DECSTR !p) would change what the terminal shows.
  if (intermediate >= 0x20 && intermediate <= 0x2f) {
    if (intermediate != ' ' || final != 'q') Note(sequence_);
    return;
  }
  if (final != 'm' && final != 'h' && final != 'l') pendingWrap_ = false;
  if (isPrivate && final != 'h' && final != 'l') return Note(sequence_);
  const int n = std::max(1, Param(0, 1));
  if (!Move(final, n) && !Edit(final, n)) {
    switch (final) {
      case 'm':  // colours
      case 'h':  // modes
      case 'l':
      case 'n':  // reports asked for, which a test terminal never gives
      case 'c':
      case 't':  // window operations
        break;
      default:
        Note(sequence_);
    }
  }
  Clamp();
}

bool VtScreen::Move(char final, int n) {
  switch (final) {
    case 'A': y_ -= n; break;
    case 'B': y_ += n; break;
    case 'C': x_ += n; break;
    case 'D': x_ -= n; break;
    case 'E': y_ += n, x_ = 0; break;
    case 'F': y_ -= n, x_ = 0; break;
    case 'G':
    case '`': x_ = n - 1; break;
    case 'd': y_ = n - 1; break;
    case 'H':
    case 'f':
      y_ = std::max(1, Param(0, 1)) - 1;
      x_ = std::max(1, Param(1, 1)) - 1;
      break;
    case 'r':
      top_ = std::max(1, Param(0, 1)) - 1;
      bottom_ = std::min(height_, std::max(1, Param(1, height_))) - 1;
      if (top_ >= bottom_) top_ = 0, bottom_ = height_ - 1;
      x_ = y_ = 0;
      break;
    case 's': savedX_ = x_, savedY_ = y_; break;
    case 'u': x_ = savedX_, y_ = savedY_; break;
    default: return false;
  }
  return true;
}

void VtScreen::EraseDisplay(int mode) {
  if (mode == 0) {
    Erase(y_, x_, width_ - 1);
    for (int y = y_ + 1; y < height_; ++y) Erase(y, 0, width_ - 1);
  } else if (mode == 1) {
    for (int y = 0; y < y_; ++y) Erase(y, 0, width_ - 1);
    Erase(y_, 0, x_);
  } else if (mode == 2) {
    for (int y = 0; y < height_; ++y) Erase(y, 0, width_ - 1);
  }  // 3 erases the lines scrolled off, which this screen keeps none of
}

bool VtScreen::Edit(char final, int n) {
  std::u32string& row = cells_[size_t(y_)];
  const size_t at = size_t(x_), count = size_t(std::min(n, width_ - x_));
  switch (final) {
    case 'J': EraseDisplay(Param(0, 0)); break;
    case 'K': {
      const int mode = Param(0, 0);
      Erase(y_, mode == 0 ? x_ : 0, mode == 1 ? x_ : width_ - 1);
      break;
    }
    case 'X': Erase(y_, x_, std::min(width_ - 1, x_ + n - 1)); break;
    case 'P':
      row.erase(at, count);
      row.resize(size_t(width_), U' ');
      break;
    case '@':
      row.insert(at, count, U' ');
      row.resize(size_t(width_));
      break;
    case 'L': if (y_ >= top_ && y_ <= bottom_) ScrollDown(y_, bottom_, n); break;
    case 'M': if (y_ >= top_ && y_ <= bottom_) ScrollUp(y_, bottom_, n); break;
    case 'S': ScrollUp(top_, bottom_, n); break;
    case 'T': ScrollDown(top_, bottom_, n); break;
    default: return false;
  }
  return true;
}

void VtScreen::LineFeed() {
  if (y_ == bottom_)
    ScrollUp(top_, bottom_, 1);
  else if (y_ < height_ - 1)
    ++y_;
}

void VtScreen::ScrollUp(int top, int bottom, int n) {
  for (int i = 0; i < n; ++i) {
    cells_.erase(cells_.begin() + top);
    cells_.insert(cells_.begin() + bottom, std::u32string(size_t(width_), U' '));
  }
}

void VtScreen::ScrollDown(int top, int bottom, int n) {
  for (int i = 0; i < n; ++i) {
    cells_.erase(cells_.begin() + bottom);
    cells_.insert(cells_.begin() + top, std::u32string(size_t(width_), U' '));
  }
}

void VtScreen::Erase(int y, int from, int to) {
  for (int x = std::max(0, from); x <= to && x < width_; ++x) cells_[size_t(y)][size_t(x)] = U' ';
}

void VtScreen::Clamp() {
  x_ = std::max(0, std::min(x_, width_ - 1));
  y_ = std::max(0, std::min(y_, height_ - 1));
}

void VtScreen::Resize(int width, int height) {
  cells_.resize(size_t(height), std::u32string(size_t(width), U' '));
  for (std::u32string& row : cells_) row.resize(size_t(width), U' ');
  width_ = width, height_ = height;
  top_ = 0, bottom_ = height - 1;
  pendingWrap_ = false;
  Clamp();
}

std::string VtScreen::Line(int y) const {
  std::u32string row = cells_[size_t(y)];
  row.erase(std::remove(row.begin(), row.end(), kSecondHalf), row.end());
  row.erase(row.find_last_not_of(U' ') + 1);
  std::string out;
  for (char32_t c : row) AppendUtf8(out, c);
  return out;
}

void VtScreen::Note(const std::string& sequence) {
  if (std::find(unknown_.begin(), unknown_.end(), sequence) == unknown_.end())
    unknown_.push_back(sequence);
}
