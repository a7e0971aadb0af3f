/*
 * Walks the annotations of a PDF's pages with qpdf, counts the 3D content it meets, and turns the
 * counts into sentences for the user. SurveyDocument fills one DocumentContents; at model depth it
 * passes PRC streams to SurveyPrc, which decodes them into a bounded buffer and counts items and
 * tessellations through the PRC reader. The note functions read nothing but those finished counts.
 * EmptyExportNotes and UnsupportedTessellationNote therefore need a survey at model depth, because
 * an annotations-only survey leaves the PRC counters at zero.
 */
#include "content_survey.h"

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <algorithm>
#include <cctype>
#include <exception>
#include <memory>
#include <set>
#include <span>
#include <stdexcept>
#include <variant>

#include "prc/reader.h"
#include "prc/type_codes.h"

namespace marlin::host {
namespace {

// The parameter is unsigned char because std::tolower is undefined for negative values, which a
// plain char above 127 can be.
std::string Lowercase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Callers put the verb into both forms, so 1 gives "1 U3D stream was" and 2 gives "2 U3D streams
// were". Zero takes the plural.
std::string Plural(std::size_t count, const std::string& singular, const std::string& plural) {
  return std::to_string(count) + " " + (count == 1 ? singular : plural);
}

// Descends through the children, adding to the same counters. A set counts as an item but not as
// one lacking tessellation, since its children are judged on their own: a set of two items, one of
// them tessellated, adds 3 items and 1 without tessellation.
void CountItems(const std::vector<prc::RepresentationItem>& items, DocumentContents& contents) {
  for (const prc::RepresentationItem& item : items) {
    ++contents.items;
    if (!item.tessellation && item.type != prc::type::kRiSet) {
      ++contents.items_without_tessellation;
    }
    CountItems(item.children, contents);
  }
}

// Collects a stream's decoded data, refusing it beyond a limit.
class BoundedCollector : public Pipeline {
 public:
  // The null next pipeline makes this the end of the chain, so write() passes nothing on and
  // finish() has nothing to forward.
  explicit BoundedCollector(std::size_t limit)
      : Pipeline("marlin survey", nullptr), limit_(limit) {}
  void write(unsigned char const* data, size_t len) override {
    // The buffer never grows past limit_, so the subtraction cannot wrap, whereas adding len to
    // the size could. With a limit of 10 and 8 bytes held, 2 more are accepted and 3 are refused.
    if (len > limit_ - bytes_.size()) {
      // Recorded besides the throw, so the caller can tell an overrun even if the exception does
      // not reach it.
      over_limit_ = true;
      throw std::length_error("the stream is larger than the survey reads");
    }
    bytes_.insert(bytes_.end(), data, data + len);
  }
  void finish() override {}
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  bool over_limit() const { return over_limit_; }

 private:
  std::size_t limit_;
  std::vector<std::uint8_t> bytes_;
  bool over_limit_ = false;
};

// A stream is read whole, up to the limit: by default no more than the export keeps of it in
// memory, so the survey never costs more memory than the export it explains, and a stream that
// decodes far beyond its stored size is cut short.
void SurveyPrc(QPDFObjectHandle stream, std::size_t limit, DocumentContents& contents) {
  BoundedCollector data(limit);
  bool complete = false;
  try {
    // Filters qpdf cannot undo leave the stored bytes, which are no PRC data.
    bool decoded = false;
    // Success needs all three: the pipe ran through, qpdf did apply the filters, and the limit
    // held. `decoded` is tested after the call that sets it, so the order of the operands matters.
    complete = stream.pipeStreamData(&data, &decoded, 0, qpdf_dl_all, true) && decoded &&
               !data.over_limit();
  } catch (const std::exception&) {
    complete = false;
  }
  if (!complete) {
    ++contents.unreadable_prc;
    return;
  }
  // A stream that decodes but does not parse goes to the same counter, and nothing of its content
  // is counted.
  const prc::Expected<prc::File> file = prc::read_file(data.bytes());
  if (!file) {
    ++contents.unreadable_prc;
    return;
  }
  for (std::size_t f = 0; f < file->file_structures.size(); ++f) {
    const prc::FileStructure& structure = file->file_structures[f];
    for (const prc::PartDefinition& part : structure.parts) {
      CountItems(part.items, contents);
    }
    // Loops by index because the positions, counted from zero, go into the text about the first
    // undecoded tessellation.
    for (std::size_t t = 0; t < structure.tessellations.size(); ++t) {
      const prc::Tessellation& tessellation = structure.tessellations[t];
      ++contents.tessellations[tessellation.type];
      const auto* compressed = std::get_if<prc::Tess3DCompressed>(&tessellation.data);
      if (compressed != nullptr && !compressed->not_decoded.empty()) {
        // The increment sits in the condition: each refused tessellation is counted, and only the
        // first, which still sees 0, leaves its place and reason.
        if (contents.undecoded_compressed++ == 0) {
          contents.first_undecoded = "tessellation " + std::to_string(t) + " of file structure " +
                                     std::to_string(f) + ": " + compressed->not_decoded;
        }
      }
    }
  }
}

const char* TessellationName(std::uint32_t type) {
  switch (type) {
    case prc::type::kTess3D:
      return "3D";
    case prc::type::kTess3DCompressed:
      return "highly compressed";
    case prc::type::kTess3DWire:
      return "wire";
    case prc::type::kTessMarkup:
      return "markup";
    default:
      return "unknown";
  }
}

std::string U3dPassedOverNote(const DocumentContents& c) {
  return Plural(c.u3d_streams, "U3D stream was", "U3D streams were") +
         " passed over; the exporter reads PRC only";
}

// What a 3D stream's /Subtype says, for a stream that is neither PRC nor U3D.
std::string FormatOf(QPDFObjectHandle subtype) {
  // Bounds what a damaged file can put into a message. The slash is part of the name, so a name of
  // 41 bytes shows the slash, 39 more bytes and "...".
  constexpr std::size_t kShownNameBytes = 40;
  if (subtype.isNull()) {
    return "no /Subtype";
  }
  if (!subtype.isName()) {
    return "a /Subtype that is not a name";
  }
  const std::string name = subtype.getName();
  return "/Subtype " +
         (name.size() > kShownNameBytes ? name.substr(0, kShownNameBytes) + "..." : name);
}

// A stream whose /Subtype is damaged or missing is passed over like a U3D one.
std::string OtherStreamsNote(const DocumentContents& c) {
  return Plural(c.other_streams, "3D stream that is neither PRC nor U3D was",
                "3D streams that are neither PRC nor U3D were") +
         " passed over (the first has " + c.first_other_format + ")";
}

std::string RichMediaNote(const DocumentContents& c) {
  return Plural(c.richmedia, "RichMedia annotation was", "RichMedia annotations were") +
         " passed over";
}

}  // namespace

// Counts are kept per annotation, and any exception on the way drops them all and returns its text
// as the error.
Expected<DocumentContents> SurveyDocument(const std::string& path,
                                          const std::optional<std::string>& password,
                                          SurveyDepth depth, std::size_t stream_limit) {
  DocumentContents contents;
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processFile(path.c_str(), password ? password->c_str() : nullptr);
    // Object numbers of the PRC streams already read, for this document only.
    std::set<QPDFObjGen> surveyed;
    for (QPDFObjectHandle page : pdf.getAllPages()) {
      // A missing key comes back as a null object, so pages without annotations fall out at the
      // type check, as do damaged entries at the checks below.
      QPDFObjectHandle annotations = page.getKey("/Annots");
      if (!annotations.isArray()) {
        continue;
      }
      for (QPDFObjectHandle annotation : annotations.aitems()) {
        if (!annotation.isDictionary()) {
          continue;
        }
        QPDFObjectHandle subtype = annotation.getKey("/Subtype");
        if (!subtype.isName()) {
          continue;
        }
        if (subtype.getName() == "/RichMedia") {
          ++contents.richmedia;
          continue;
        }
        if (subtype.getName() != "/3D") {
          continue;
        }
        ++contents.annotations_3d;
        QPDFObjectHandle stream = annotation.getKey("/3DD");
        if (stream.isDictionary() && !stream.isStream()) {
          // A reference dictionary (/3DRef) naming the stream: the exporter reads /3DD streams.
          ++contents.by_reference;
          continue;
        }
        // An annotation whose /3DD is missing or of another type stays counted in annotations_3d
        // but in no stream counter; EmptyExportNotes has a sentence for the case where this holds
        // for all of them.
        if (!stream.isStream()) {
          continue;
        }
        QPDFObjectHandle kind = stream.getDict().getKey("/Subtype");
        const std::string name = kind.isName() ? kind.getName() : std::string();
        // PRC is matched exactly and U3D in any case, so "/u3d" counts as U3D but "/prc" as
        // another format.
        if (name == "/PRC") {
          ++contents.prc_streams;
          // The same stream shown by several annotations is read once.
          if (depth == SurveyDepth::kModels &&
              (!stream.isIndirect() || surveyed.insert(stream.getObjGen()).second)) {
            SurveyPrc(stream, stream_limit, contents);
          }
        } else if (Lowercase(name) == "/u3d") {
          ++contents.u3d_streams;
        } else if (contents.other_streams++ == 0) {
          contents.first_other_format = FormatOf(kind);
        }
      }
    }
  } catch (const std::exception& failure) {
    return Error{failure.what()};
  }
  return contents;
}

// Returns at least one note. Without any 3D annotation a single sentence settles it; otherwise the
// reasons add up, since a document can mix formats.
std::vector<std::string> EmptyExportNotes(const DocumentContents& c) {
  std::vector<std::string> notes;
  if (c.annotations_3d == 0) {
    if (c.richmedia > 0) {
      notes.push_back("its 3D content is only in RichMedia assets (" +
                      Plural(c.richmedia, "annotation", "annotations") +
                      "), which the exporter does not read; it exports 3D annotations");
    } else {
      notes.push_back("the document has no 3D annotation");
    }
    return notes;
  }
  if (c.u3d_streams > 0) {
    // Without PRC streams the U3D content explains the empty export by itself; next to PRC streams
    // it is only something left out, and the milder sentence is used.
    notes.push_back(c.prc_streams == 0 ? "its 3D annotations hold only U3D streams (" +
                                             std::to_string(c.u3d_streams) +
                                             "), which the exporter does not read; it exports PRC"
                                       : U3dPassedOverNote(c));
  }
  if (c.other_streams > 0) {
    notes.push_back(OtherStreamsNote(c));
  }
  if (c.richmedia > 0) {
    notes.push_back(RichMediaNote(c));
  }
  const auto tess3d = c.tessellations.find(prc::type::kTess3D);
  const bool has_3d = tess3d != c.tessellations.end() && tess3d->second > 0;
  if (c.prc_streams > 0 && !has_3d && c.items_without_tessellation > 0) {
    notes.push_back("its PRC models hold exact geometry only (" +
                    Plural(c.items_without_tessellation, "item", "items") +
                    " without tessellation), and the exporter converts tessellations");
  } else if (c.prc_streams > 0 && !has_3d && c.unreadable_prc == 0) {
    notes.push_back("its PRC models hold no 3D tessellation");
  }
  if (c.by_reference > 0) {
    notes.push_back("its 3D annotations name their 3D stream through a reference dictionary (" +
                    Plural(c.by_reference, "annotation", "annotations") +
                    "), which the exporter does not follow");
  }
  // Reached when no annotation led to a stream or a reference dictionary, for instance because
  // each /3DD is missing.
  if (c.prc_streams == 0 && c.u3d_streams == 0 && c.other_streams == 0 && c.by_reference == 0) {
    notes.push_back("its 3D annotations hold no PRC stream");
  }
  if (notes.empty()) {
    notes.push_back("its 3D tessellations hold no triangles");
  }
  return notes;
}

// A 3D annotation whose /3DD is neither a stream nor a dictionary adds no note here, as it is in
// none of the counters used.
std::vector<std::string> PassedOverNotes(const DocumentContents& c) {
  std::vector<std::string> notes;
  if (c.u3d_streams > 0) {
    notes.push_back(U3dPassedOverNote(c));
  }
  if (c.other_streams > 0) {
    notes.push_back(OtherStreamsNote(c));
  }
  if (c.by_reference > 0) {
    notes.push_back(
        Plural(c.by_reference, "3D annotation was", "3D annotations were") +
        " passed over: they name their 3D stream through a reference dictionary, which the "
        "exporter does not follow");
  }
  if (c.richmedia > 0) {
    notes.push_back(RichMediaNote(c));
  }
  return notes;
}

// Gathers one phrase per kind of tessellation, then joins them into one sentence. The map is
// ordered by type code, so the same document gives the same text each time.
std::optional<std::string> UnsupportedTessellationNote(const DocumentContents& c) {
  std::vector<std::string> parts;
  for (const auto& [type, count] : c.tessellations) {
    // Highly compressed tessellations reach the exporter as 3D tessellations.
    if (type == prc::type::kTess3D || type == prc::type::kTess3DCompressed || count == 0) {
      continue;
    }
    parts.push_back(Plural(count, std::string(TessellationName(type)) + " tessellation",
                           std::string(TessellationName(type)) + " tessellations") +
                    " (PRC type " + std::to_string(type) + ")");
  }
  // The loop leaves out highly compressed tessellations as a whole; those the reader could not
  // decode are added back here, with the place and reason of the first.
  if (c.undecoded_compressed > 0) {
    parts.push_back(Plural(c.undecoded_compressed, "highly compressed tessellation",
                           "highly compressed tessellations") +
                    " (PRC type 173) that could not be decoded (the first is " + c.first_undecoded +
                    ")");
  }
  if (parts.empty()) {
    return std::nullopt;
  }
  std::string list;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    // Three parts become "A, B and C" and two "A and B". The first index is tested before the last
    // one, so a single part gets no joiner.
    list += (i == 0 ? "" : i + 1 == parts.size() ? " and " : ", ") + parts[i];
  }
  return "the model holds " + list + ", which the exporter does not convert";
}

}  // namespace marlin::host
