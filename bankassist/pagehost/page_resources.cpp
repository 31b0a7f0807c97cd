/*
 * Turns the path of a page request into a resource type and name, picks the content type that
 * resource is served with, and puts the bridge shim script into the page's HTML. ResourceFromPath
 * decodes each path part with PercentDecode and refuses any part that ValidPart rejects.
 * ContentTypeFor and InjectShim compare text without regard to case by going through LowerAscii.
 * None of the functions keeps state.
 */
#include "bankassist/pagehost/page_resources.h"

#include <cctype>
#include <cstring>

#include "platform/text.h"

namespace Vantrel::UI {
namespace {

std::optional<std::string> PercentDecode(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // A '%' needs two hex digits after it, so "%4" at the end or "%zz" makes the whole part
    // undecodable instead of passing the '%' through.
    if (i + 2 >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[i + 1])) ||
        !std::isxdigit(static_cast<unsigned char>(text[i + 2])))
      return std::nullopt;
    out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
    i += 2;
  }
  return out;
}

std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool ValidPart(const std::string& part) {
  // The separator set is built with an explicit length of 3 so the NUL is part of it; a plain
  // literal would end at the NUL.
  return !part.empty() && part != "." && part != ".." &&
         part.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

}  // namespace

std::optional<ResourceName> ResourceFromPath(std::string_view path) {
  auto slash = path.find('/');
  std::string_view first = path.substr(0, slash);
  auto decodedFirst = PercentDecode(first);
  // ValidPart checks the decoded text, so "%2F" or "%2E%2E" cannot bring a separator or ".." in
  // through escaping.
  if (!decodedFirst || !ValidPart(*decodedFirst)) return std::nullopt;
  // A path with no slash names the page itself, so "129" becomes HTML/129.
  if (slash == std::string_view::npos) return ResourceName{L"HTML", Text::FromUtf8(*decodedFirst)};
  // Everything after the first slash is one name, so "a/b/c" keeps a slash in the name and
  // ValidPart refuses it.
  auto decodedName = PercentDecode(path.substr(slash + 1));
  if (!decodedName || !ValidPart(*decodedName)) return std::nullopt;
  return ResourceName{Text::FromUtf8(*decodedFirst), Text::FromUtf8(*decodedName)};
}

std::string ContentTypeFor(const ResourceName& resource) {
  const std::string type = LowerAscii(Text::ToUtf8(resource.type));
  // "23" is accepted as well as "html" because it is the numbered type of HTML resources.
  if (type == "html" || type == "23") return "text/html; charset=utf-8";
  const std::string name = LowerAscii(Text::ToUtf8(resource.name));
  const auto dot = name.rfind('.');
  // rfind takes the last dot, so "app.min.js" gives "js"; a name without a dot gives an empty
  // extension and ends as application/octet-stream.
  const std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
  if (ext == "css") return "text/css; charset=utf-8";
  if (ext == "js") return "application/javascript; charset=utf-8";
  if (ext == "gif") return "image/gif";
  if (ext == "jpg" || ext == "jpeg") return "image/jpeg";
  if (ext == "png") return "image/png";
  if (ext == "ico") return "image/x-icon";
  if (ext == "htm" || ext == "html") return "text/html; charset=utf-8";
  if (ext == "svg") return "image/svg+xml";
  return "application/octet-stream";
}

std::string InjectShim(std::string_view html, std::string_view shimScript) {
  // "</" would end the script element early; the shim is written without it,
  // but keep the rule here so a later edit cannot break the page.
  std::string script(shimScript);
  // Each "</" becomes "<\/"; moving on by 3 steps past the inserted text, so the same spot is not
  // found again.
  for (size_t at = 0; (at = script.find("</", at)) != std::string::npos; at += 3)
    script.replace(at, 2, "<\\/");
  const std::string tag = "<script type=\"text/javascript\">" + script + "</script>";

  const std::string lower = LowerAscii(html);
  size_t insertAt = 0;
  // With no usable head or html tag, the shim goes right after the byte-order mark, or at the very
  // start when there is none.
  if (lower.compare(0, 3, "\xef\xbb\xbf") == 0) insertAt = 3;
  // <head> is tried first, so the shim lands inside the head; <html> is used only when no head tag
  // is found.
  for (const char* element : {"<head", "<html"}) {
    size_t open = lower.find(element);
    while (open != std::string::npos) {
      // Checks the character after the tag name, so "<head>" and "<head lang" match but "<header"
      // does not; the end of the text counts as NUL and does not match.
      char next = open + std::strlen(element) < lower.size() ? lower[open + std::strlen(element)] : '\0';
      if (next == '>' || std::isspace(static_cast<unsigned char>(next))) break;
      open = lower.find(element, open + 1);
    }
    if (open == std::string::npos) continue;
    // An opening tag with no later '>' is skipped, and the next element name is tried.
    size_t close = lower.find('>', open);
    if (close == std::string::npos) continue;
    insertAt = close + 1;
    break;
  }
  std::string out(html);
  out.insert(insertAt, tag);
  return out;
}

}  // namespace Vantrel::UI
