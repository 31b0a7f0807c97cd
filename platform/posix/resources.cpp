// POSIX backend of platform/resources.h: may read ELF files.
//
// A program's resource archive is the content of its ELF section
// ".vantrel.res" (put there at build time), read from the file itself, so a
// program can read another program's resources without loading it.
#include "platform/resources.h"

#include <elf.h>

#include <cstring>
#include <fstream>
#include <mutex>

namespace Vantrel::Platform {
namespace {

constexpr std::string_view kSectionName = ".vantrel.res";

bool ReadAt(std::ifstream& file, uint64_t offset, uint64_t size, std::string* out) {
  // Sizes above 2 GiB are refused before resizing, so a damaged header cannot force a huge
  // allocation.
  if (size > (uint64_t{1} << 31)) return false;
  out->resize(size);
  // Clears eof or fail flags left by an earlier read; without this the seek and read would do
  // nothing.
  file.clear();
  file.seekg(static_cast<std::streamoff>(offset));
  file.read(out->data(), static_cast<std::streamsize>(size));
  // A read that stops at end of file still counts when every requested byte arrived.
  return file.good() || (file.eof() && static_cast<uint64_t>(file.gcount()) == size);
}

template <typename Header, typename SectionHeader>
std::optional<std::string> FindSection(std::ifstream& file, uint64_t fileSize) {
  std::string bytes;
  if (!ReadAt(file, 0, sizeof(Header), &bytes)) return std::nullopt;
  Header header;
  std::memcpy(&header, bytes.data(), sizeof header);
  // The entry size must equal the struct so that each table entry can be copied by index, and the
  // name-table index must be in range.
  if (header.e_shentsize != sizeof(SectionHeader) || header.e_shnum == 0 ||
      header.e_shstrndx >= header.e_shnum)
    return std::nullopt;
  // The 64-bit product cannot overflow, and comparing against fileSize minus the offset avoids
  // wrapping in offset plus size.
  uint64_t tableSize = uint64_t{header.e_shnum} * sizeof(SectionHeader);
  if (header.e_shoff > fileSize || tableSize > fileSize - header.e_shoff) return std::nullopt;
  std::string table;
  if (!ReadAt(file, header.e_shoff, tableSize, &table)) return std::nullopt;
  auto section = [&](size_t index) {
    SectionHeader result;
    std::memcpy(&result, table.data() + index * sizeof(SectionHeader), sizeof result);
    return result;
  };
  auto contentOf = [&](const SectionHeader& found) -> std::optional<std::string> {
    std::string content;
    // SHT_NOBITS sections occupy no file bytes, so their offset and size point at unrelated data.
    if (found.sh_type == SHT_NOBITS || found.sh_offset > fileSize ||
        found.sh_size > fileSize - found.sh_offset ||
        !ReadAt(file, found.sh_offset, found.sh_size, &content))
      return std::nullopt;
    return content;
  };
  auto names = contentOf(section(header.e_shstrndx));
  if (!names) return std::nullopt;
  for (size_t i = 0; i < header.e_shnum; ++i) {
    SectionHeader candidate = section(i);
    // Names whose offset lies past the name table are skipped; c_str ends the comparison at the
    // first NUL or at the string's own terminator.
    if (candidate.sh_name >= names->size()) continue;
    if (std::string_view(names->c_str() + candidate.sh_name) == kSectionName)
      return contentOf(candidate);
  }
  return std::nullopt;
}

std::optional<std::string> ReadResourceSection(const std::string& path) {
  // Opening at the end lets tellg report the file size.
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  if (!file) return std::nullopt;
  auto fileSize = static_cast<uint64_t>(file.tellg());
  std::string ident;
  // Only little-endian ELF is accepted, because the headers are copied into host structs without
  // byte swapping.
  if (!ReadAt(file, 0, EI_NIDENT, &ident) || ident.compare(0, SELFMAG, ELFMAG) != 0 ||
      ident[EI_DATA] != ELFDATA2LSB)
    return std::nullopt;
  if (ident[EI_CLASS] == ELFCLASS64) return FindSection<Elf64_Ehdr, Elf64_Shdr>(file, fileSize);
  if (ident[EI_CLASS] == ELFCLASS32) return FindSection<Elf32_Ehdr, Elf32_Shdr>(file, fileSize);
  return std::nullopt;
}

}  // namespace

std::unique_ptr<ResourceModule> ResourceModule::Open(const std::string& programPath) {
  auto section = ReadResourceSection(programPath);
  // A program without the section, or with one that fails to unpack, gets null.
  if (!section) return nullptr;
  auto entries = UnpackResources(*section);
  if (!entries) return nullptr;
  return std::make_unique<ResourceModule>(std::move(*entries));
}

const ResourceModule* ResourceModule::Self() {
  // call_once makes the first result, even null, the answer for every later call from any thread.
  static std::once_flag once;
  static std::unique_ptr<ResourceModule> self;
  // /proc/self/exe stays readable even when the file has been replaced (an
  // update) since the program started.
  std::call_once(once, [] { self = Open("/proc/self/exe"); });
  return self.get();
}

}  // namespace Vantrel::Platform
