/*
 * Packs file notes and line outcomes into byte strings and reads them back from a stream. A
 * message is a Header copied as raw memory, then text_size bytes of text, then, for an outcome,
 * width times height bytes of picture. Nothing marks where a message ends, so the sizes in the
 * header alone keep the reader in step. read_message checks them before it makes room for what
 * follows.
 */
#include "replay/jobs/worker_messages.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "models/surface.h"

namespace gyro::replay {
namespace {

enum class Kind : std::uint32_t { file_made = 1, file_gone = 2, outcome = 3 };

// Before each message's text (a file's name, or a line's messages) and, for
// an outcome, its picture.
struct Header {
  Kind kind;
  std::int32_t status;
  std::int32_t signal;
  std::uint32_t text_size;
  std::int32_t width;
  std::int32_t height;
  std::uint64_t passes;
};

// Far beyond any file name or any line's messages: a header that asks for
// more is not a worker's.
constexpr std::uint32_t longest_text = 1 << 20;

std::string encoded(const Header& header, const std::string& text, const std::vector<std::uint8_t>& picture) {
  std::string bytes(sizeof header, '\0');
  std::memcpy(bytes.data(), &header, sizeof header);
  bytes += text;
  bytes.append(picture.begin(), picture.end());
  return bytes;
}

bool is_sound(const Header& header) {
  const bool known = header.kind == Kind::file_made || header.kind == Kind::file_gone || header.kind == Kind::outcome;
  // Negative sizes are refused too: turned into std::size_t they would ask for an enormous
  // picture.
  const bool picture_fits = header.width >= 0 && header.height >= 0 && header.width <= Surface::width &&
                            header.height <= Surface::height;
  return known && picture_fits && header.text_size <= longest_text;
}

}  // namespace

std::string encode_message(const FileNote& note) {
  const Header header{note.exists ? Kind::file_made : Kind::file_gone, 0, 0,
                      static_cast<std::uint32_t>(note.temporary.size()), 0, 0, 0};
  return encoded(header, note.temporary, {});
}

std::string encode_message(const LineOutcome& outcome) {
  const Header header{Kind::outcome,
                      outcome.result.status,
                      outcome.result.signal,
                      static_cast<std::uint32_t>(outcome.messages.size()),
                      outcome.picture.width,
                      outcome.picture.height,
                      outcome.passes};
  // The colours must number width times height, since the reader takes that many bytes; more or
  // fewer would put what follows out of step.
  return encoded(header, outcome.messages, outcome.picture.colours);
}

std::optional<WorkerMessage> read_message(const ReadExactly& read) {
  Header header{};
  if (!read(&header, sizeof header) || !is_sound(header)) return std::nullopt;
  std::string text(header.text_size, '\0');
  if (!read(text.data(), text.size())) return std::nullopt;
  // A note has no picture bytes, so its message ends with the text.
  if (header.kind != Kind::outcome) return FileNote{std::move(text), header.kind == Kind::file_made};
  LineOutcome outcome;
  outcome.result = {header.status, header.signal};
  outcome.messages = std::move(text);
  outcome.picture.width = header.width;
  outcome.picture.height = header.height;
  outcome.passes = header.passes;
  // Both factors are widened before they are multiplied; a 0 by 0 picture reads no bytes.
  outcome.picture.colours.resize(static_cast<std::size_t>(header.width) * static_cast<std::size_t>(header.height));
  if (!read(outcome.picture.colours.data(), outcome.picture.colours.size())) return std::nullopt;
  return outcome;
}

}  // namespace gyro::replay
