// Reading and applying .reg files: see regfile.h. The whole file is read
// before anything is applied, so a malformed file changes nothing.
#include <algorithm>
#include <optional>

#include "platform/regfile.h"
#include "platform/text.h"

namespace Vantrel::Reg {
namespace {

// The header must equal one of these exactly, case included, once blanks are trimmed. Any other
// first non-blank line fails the parse.
constexpr std::wstring_view kVersion5Header = L"Windows Registry Editor Version 5.00";
constexpr std::wstring_view kRegedit4Header = L"REGEDIT4";
// Checked for each backslash-separated name of a [key] line, not for the whole path.
constexpr size_t kMaxKeyNameLength = 255;

// Only spaces and tabs count as blanks. Any other whitespace stays part of the text.
bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

std::wstring_view Trim(std::wstring_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool StartsWithNoCase(std::wstring_view text, std::wstring_view prefix) {
  return text.size() >= prefix.size() && Text::EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

// Accepts 1 to maxDigits hexadecimal digits of either case, with no prefix or sign. Callers pass
// at most 8, so the value cannot overflow 32 bits: "ffffffff" gives 0xFFFFFFFF, while "1g" and an
// empty text give nothing.
std::optional<uint32_t> ParseHexNumber(std::wstring_view digits, size_t maxDigits) {
  if (digits.empty() || digits.size() > maxDigits) return std::nullopt;
  uint32_t value = 0;
  for (wchar_t c : digits) {
    int digit = c >= L'0' && c <= L'9'   ? c - L'0'
                : c >= L'a' && c <= L'f' ? c - L'a' + 10
                : c >= L'A' && c <= L'F' ? c - L'A' + 10
                                         : -1;
    if (digit < 0) return std::nullopt;
    value = value * 16 + static_cast<uint32_t>(digit);
  }
  return value;
}

// The file's text: UTF-16LE after its byte-order mark, else UTF-8.
std::wstring DecodeFile(std::string_view bytes) {
  // A leading FF FE selects UTF-16LE. Any other start is read as UTF-8, with a UTF-8 byte-order
  // mark skipped first.
  if (bytes.size() >= 2 && static_cast<uint8_t>(bytes[0]) == 0xFF &&
      static_cast<uint8_t>(bytes[1]) == 0xFE) {
    std::wstring text;
    auto* data = reinterpret_cast<const uint8_t*>(bytes.data()) + 2;
    // An odd trailing byte is dropped. For example, 7 bytes leave 5 after the mark, which round
    // down to 4 bytes, two characters.
    size_t size = (bytes.size() - 2) & ~size_t{1};
    // Zero characters would end the decoding early; keep them, so that the
    // parser can name their line instead of losing the rest of the file.
    size_t start = 0;
    for (size_t i = 0; i < size; i += 2) {
      if (data[i] == 0 && data[i + 1] == 0) {
        text += Text::FromUtf16Le(data + start, i - start);
        text += L'\0';
        start = i + 2;
      }
    }
    return text + Text::FromUtf16Le(data + start, size - start);
  }
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  return Text::FromUtf8(bytes);
}

// Every line is kept, blank ones too, so index plus one is always the file's line number in
// messages. Because the loop also runs when start equals the size, "a\nb" gives two lines, "a\n"
// gives "a" and an empty last line, and an empty text gives one empty line. Removing a '\r' before
// each '\n' makes CRLF and LF files read alike.
std::vector<std::wstring> SplitLines(const std::wstring& text) {
  std::vector<std::wstring> lines;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(L'\n', start);
    if (end == std::wstring::npos) end = text.size();
    std::wstring line = text.substr(start, end - start);
    if (!line.empty() && line.back() == L'\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

// Walks the lines once and collects entries in file order. Each [key] line becomes the current
// section, and later value lines copy their root and path from it. Every failure goes through
// Fail, which records the line and message and returns false; entries reach the caller only when
// the whole file parsed.
class Parser {
 public:
  Parser(std::vector<std::wstring> lines, RegFileError* error)
      : lines_(std::move(lines)), error_(error) {}

  bool Run(std::vector<RegFileEntry>* entries) {
    size_t index = 0;
    while (index < lines_.size() && Trim(lines_[index]).empty()) ++index;
    if (index == lines_.size()) return Fail(1, "the file is empty");
    std::wstring_view header = Trim(lines_[index]);
    if (header == kRegedit4Header) {
      regedit4_ = true;
    } else if (header != kVersion5Header) {
      return Fail(index + 1, "the file does not start with \"Windows Registry Editor Version "
                             "5.00\" or \"REGEDIT4\"");
    }
    // Blank lines and lines starting with ';' after trimming are skipped. ValueLine may move index
    // past continuation lines, so the loop resumes after a value's last line.
    for (++index; index < lines_.size(); ++index) {
      std::wstring_view text = Trim(lines_[index]);
      // Zero characters that DecodeFile kept are reported here, with the line they sit on.
      if (text.find(L'\0') != std::wstring_view::npos)
        return Fail(index + 1, "the line holds a zero character");
      if (text.empty() || text.front() == L';') continue;
      bool ok = text.front() == L'['                          ? KeyLine(text, index + 1)
                : text.front() == L'"' || text.front() == L'@' ? ValueLine(&index)
                                                               : Fail(index + 1,
                                                                      "expected a [key] line or a "
                                                                      "value");
      if (!ok) return false;
    }
    *entries = std::move(entries_);
    return true;
  }

 private:
  bool Fail(size_t line, std::string message) {
    error_->line = static_cast<int>(line);
    error_->message = std::move(message);
    return false;
  }

  bool KeyLine(std::wstring_view text, size_t line) {
    // The text starts with '[' here. Checking the last character also rejects a lone "[", so the
    // substring below is always in range.
    if (text.back() != L']') return Fail(line, "the key line does not end with ']'");
    std::wstring_view inner = text.substr(1, text.size() - 2);
    // For example, "[-HKCU\Software\X]" gives a DeleteKey entry for the path "Software\X" below
    // HKCU.
    bool deleting = !inner.empty() && inner.front() == L'-';
    if (deleting) inner.remove_prefix(1);
    size_t slash = inner.find(L'\\');
    std::wstring_view rootName = inner.substr(0, slash);
    std::wstring_view path = slash == std::wstring_view::npos ? L"" : inner.substr(slash + 1);
    HKEY root = RootByName(rootName);
    if (!root) return Fail(line, "unknown root key \"" + Text::ToUtf8(rootName) + "\"");
    // One trailing backslash is tolerated. With two, the loop below sees an empty last name and
    // fails.
    if (!path.empty() && path.back() == L'\\') path.remove_suffix(1);
    if (deleting && path.empty()) return Fail(line, "a root key cannot be deleted");
    // Checks every name of the path. "A\B" passes, while "A\\B" and "\A" hold an empty name. The
    // loop ends once start moves past the last name.
    for (size_t start = 0; !path.empty() && start <= path.size();) {
      size_t end = std::min(path.find(L'\\', start), path.size());
      if (end == start) return Fail(line, "the key path has an empty name");
      if (end - start > kMaxKeyNameLength)
        return Fail(line, "a key name is longer than 255 characters");
      start = end + 1;
    }
    RegFileEntry entry;
    entry.kind = deleting ? RegFileEntry::Kind::DeleteKey : RegFileEntry::Kind::CreateKey;
    entry.line = static_cast<int>(line);
    entry.root = root;
    entry.path = std::wstring(path);
    // The section keeps a copy of the key entry, so value lines below it inherit its root, path
    // and kind.
    section_ = entry;
    entries_.push_back(std::move(entry));
    return true;
  }

  // A quoted text starting at `text[*pos]`; `*pos` ends past the closing quote.
  bool Quoted(std::wstring_view text, size_t* pos, std::wstring* result, size_t line) {
    result->clear();
    for (size_t i = *pos + 1; i < text.size(); ++i) {
      wchar_t c = text[i];
      if (c == L'"') {
        *pos = i + 1;
        return true;
      }
      if (c == L'\\') {
        if (i + 1 == text.size() || (text[i + 1] != L'\\' && text[i + 1] != L'"'))
          return Fail(line, "unknown escape in a quoted text (only \\\\ and \\\" are known)");
        c = text[++i];
      }
      result->push_back(c);
    }
    return Fail(line, "a quoted text is not closed");
  }

  bool ValueLine(size_t* index) {
    size_t line = *index + 1;
    std::wstring_view text = Trim(lines_[*index]);
    if (!section_) return Fail(line, "a value must follow a [key] line");
    if (section_->kind == RegFileEntry::Kind::DeleteKey)
      return Fail(line, "a value cannot follow a key that is being deleted");
    RegFileEntry entry = *section_;
    entry.line = static_cast<int>(line);
    size_t pos = 1;
    // For '@', pos starts just past the '@' and valueName stays empty, which means the default
    // value. For '"', the name is read and pos lands after its closing quote.
    if (text.front() == L'"' && (pos = 0, !Quoted(text, &pos, &entry.valueName, line)))
      return false;
    while (pos < text.size() && IsBlank(text[pos])) ++pos;
    if (pos == text.size() || text[pos] != L'=') return Fail(line, "expected '=' after the value name");
    std::wstring_view value = Trim(text.substr(pos + 1));
    // Only an unquoted "-" deletes the value. "name"="-" stores the one-character text.
    if (value == L"-") {
      entry.kind = RegFileEntry::Kind::DeleteValue;
    } else if (!ValueData(value, index, &entry)) {
      return false;
    }
    entries_.push_back(std::move(entry));
    return true;
  }

  bool ValueData(std::wstring_view value, size_t* index, RegFileEntry* entry) {
    size_t line = *index + 1;
    entry->kind = RegFileEntry::Kind::SetValue;
    if (!value.empty() && value.front() == L'"') {
      size_t pos = 0;
      std::wstring textValue;
      if (!Quoted(value, &pos, &textValue, line)) return false;
      if (!Trim(value.substr(pos)).empty()) return Fail(line, "unexpected text after the quoted value");
      entry->type = REG_SZ;
      // A quoted value is always stored as REG_SZ in UTF-16LE, as ToUtf16LeZ produces it.
      entry->data = Text::ToUtf16LeZ(textValue);
      return true;
    }
    if (StartsWithNoCase(value, L"dword:")) {
      // For example, "dword:12c" gives 300, stored little-endian as 2c 01 00 00. Nine digits, a
      // sign or no digits at all fail.
      auto number = ParseHexNumber(value.substr(6), 8);
      if (!number) return Fail(line, "dword: needs 1 to 8 hexadecimal digits");
      entry->type = REG_DWORD;
      entry->data = {static_cast<uint8_t>(*number), static_cast<uint8_t>(*number >> 8),
                     static_cast<uint8_t>(*number >> 16), static_cast<uint8_t>(*number >> 24)};
      return true;
    }
    // Forms: "hex:" is REG_BINARY, and "hex(N):" is type N in hexadecimal. For example, "hex(7):"
    // is REG_MULTI_SZ and "hex(b):" is REG_QWORD.
    if (!StartsWithNoCase(value, L"hex")) return Fail(line, "unknown value type");
    size_t colon = value.find(L':');
    std::wstring_view kind = value.substr(3, colon == std::wstring_view::npos ? colon : colon - 3);
    if (colon == std::wstring_view::npos) return Fail(line, "unknown value type");
    if (kind.empty()) {
      entry->type = REG_BINARY;
    } else {
      std::optional<uint32_t> type;
      // A size above 2 requires at least one digit between the parentheses, so "hex():" fails.
      if (kind.size() > 2 && kind.front() == L'(' && kind.back() == L')')
        type = ParseHexNumber(kind.substr(1, kind.size() - 2), 8);
      if (!type) return Fail(line, "hex(N): needs a hexadecimal type number");
      entry->type = *type;
    }
    return HexBytes(value.substr(colon + 1), index, entry);
  }

  // Comma-separated hexadecimal bytes; a line ending in '\' continues on the next.
  bool HexBytes(std::wstring_view first, size_t* index, RegFileEntry* entry) {
    size_t line = *index + 1;
    // At each trailing backslash, the next line is trimmed and appended. Every error still names
    // the value's first line, even when the faulty byte sits on a continuation line.
    std::wstring all(Trim(first));
    while (!all.empty() && all.back() == L'\\') {
      all.pop_back();
      if (++*index == lines_.size()) return Fail(line, "the value continues past the end of the file");
      all += Trim(lines_[*index]);
    }
    std::vector<uint8_t> bytes;
    std::wstring_view rest = Trim(all);
    // Each token must have 1 or 2 hexadecimal digits. Nothing after the colon gives empty data,
    // while "01,,02" fails on its empty token.
    while (!rest.empty()) {
      size_t comma = rest.find(L',');
      std::wstring_view token = Trim(rest.substr(0, comma));
      auto byte = ParseHexNumber(token, 2);
      if (!byte) return Fail(line, "\"" + Text::ToUtf8(token) + "\" is not a hexadecimal byte");
      bytes.push_back(static_cast<uint8_t>(*byte));
      if (comma == std::wstring_view::npos) break;
      rest = rest.substr(comma + 1);
      if (Trim(rest).empty()) return Fail(line, "the byte list ends with a comma");
    }
    // REGEDIT4 keeps texts in 8-bit form; the registry keeps them as UTF-16LE.
    bool text = entry->type == REG_SZ || entry->type == REG_EXPAND_SZ || entry->type == REG_MULTI_SZ;
    // This runs only after all bytes are parsed, and the type comes from hex(N). For example,
    // REGEDIT4 "hex(2):" bytes are read as UTF-8 and stored as UTF-16LE.
    if (regedit4_ && text) {
      std::vector<uint8_t> wide =
          Text::ToUtf16LeZ(Text::FromUtf8(std::string(bytes.begin(), bytes.end())));
      // Removes the two zero bytes that ToUtf16LeZ ends its output with, so only the converted
      // bytes of the file itself are stored.
      wide.resize(wide.size() - 2);
      bytes = std::move(wide);
    }
    entry->data = std::move(bytes);
    return true;
  }

  std::vector<std::wstring> lines_;
  RegFileError* error_;
  bool regedit4_ = false;
  std::optional<RegFileEntry> section_;
  std::vector<RegFileEntry> entries_;
};

}  // namespace

// Clears the output first, so any failure leaves it empty. A null error pointer sends messages to
// a local instead.
bool ParseRegFile(std::string_view bytes, std::vector<RegFileEntry>* entries,
                  RegFileError* error) {
  entries->clear();
  RegFileError ignored;
  return Parser(SplitLines(DecodeFile(bytes)), error ? error : &ignored).Run(entries);
}

LSTATUS ApplyRegFile(const std::vector<RegFileEntry>& entries, RegFileError* error) {
  // Consecutive entries for the same root and path share one open key. The cache is reopened
  // whenever root or path changes, after a key deletion, or after a failed create.
  Key current;
  HKEY currentRoot = nullptr;
  std::wstring currentPath;
  for (const auto& entry : entries) {
    LSTATUS status = ERROR_SUCCESS;
    const char* what = "";
    // Every kind except DeleteKey opens its key through CreateKey, so a DeleteValue entry also
    // creates its key when it is missing.
    bool needsKey = entry.kind != RegFileEntry::Kind::DeleteKey;
    if (needsKey && !(current && currentRoot == entry.root && currentPath == entry.path)) {
      what = "cannot create the key";
      // If CreateKey fails, current stays empty, so a later entry for the same path tries again
      // instead of using a null handle.
      current = Key();
      status = CreateKey(entry.root, entry.path, KEY_ALL_ACCESS, current.put());
      currentRoot = entry.root;
      currentPath = entry.path;
    }
    if (status == ERROR_SUCCESS) {
      switch (entry.kind) {
        case RegFileEntry::Kind::CreateKey: break;
        case RegFileEntry::Kind::DeleteKey:
          what = "cannot delete the key";
          // The cached handle is released before the tree goes, so the next entry reopens or
          // recreates the key.
          current = Key();
          status = DeleteTree(entry.root, entry.path);
          break;
        case RegFileEntry::Kind::SetValue:
          what = "cannot store the value";
          status = SetValue(current.get(), entry.valueName, entry.type, entry.data.data(),
                            static_cast<uint32_t>(entry.data.size()));
          break;
        case RegFileEntry::Kind::DeleteValue:
          what = "cannot delete the value";
          status = DeleteValue(current.get(), entry.valueName);
          break;
      }
    }
    // A key or value that is already gone counts as deleted, so applying the same file twice
    // succeeds.
    if (status == ERROR_FILE_NOT_FOUND && (entry.kind == RegFileEntry::Kind::DeleteKey ||
                                           entry.kind == RegFileEntry::Kind::DeleteValue))
      status = ERROR_SUCCESS;
    if (status != ERROR_SUCCESS) {
      if (error) *error = {entry.line, what};
      return status;
    }
  }
  return ERROR_SUCCESS;
}

}  // namespace Vantrel::Reg
