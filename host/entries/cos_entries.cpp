// The Cos table: object types, names, dictionary entries and stream data.
#include "CosProcs.h"
#include "entry_points.h"
#include "guard_entry.h"
#include "stage_clock.h"

namespace marlin::host {
namespace {

// The words carry their article because callers append them to "the object is ". CosNull has no
// case of its own: it falls to the default, as does a value not listed.
const char* TypeName(CosType type) {
  switch (type) {
    case CosStream:
      return "a stream";
    case CosDict:
      return "a dictionary";
    case CosArray:
      return "an array";
    case CosName:
      return "a name";
    case CosString:
      return "a string";
    case CosInteger:
      return "an integer";
    case CosReal:
      return "a number";
    case CosBoolean:
      return "a boolean";
    default:
      return "null";
  }
}

// The type of an object of any open document; the null CosObj is the null object.
CosType TypeOf(Host& host, CosObj object) {
  // The null object belongs to no document, so it is answered before DocumentOf is asked for an
  // owner. Both fields must be zero; an object with only one zero field still goes to DocumentOf.
  if (object.a == 0 && object.b == 0) {
    return CosNull;
  }
  return host.DocumentOf(object).TypeOf(object);
}

ACCB1 CosType ACCB2 ObjGetType(CosObj obj) {
  return GuardEntry<CosType>(CosNull, [&](Host& host) { return TypeOf(host, obj); });
}

ACCB1 ASAtom ACCB2 NameValue(CosObj obj) {
  return GuardEntry<ASAtom>(ASAtomNull, [&](Host& host) {
    // Going through TypeOf lets a null object end in the "is null" message below instead of
    // reaching DocumentOf. NameOf requires a name, so the check has to come before it.
    const CosType type = TypeOf(host, obj);
    if (type != CosName) {
      throw HostError(cosErrExpectedName,
                      std::string("A name was expected, but the object is ") + TypeName(type));
    }
    // The text has no leading slash, so /PRC gives the same atom as AtomFromString("PRC").
    return host.atoms.FromString(host.DocumentOf(obj).NameOf(obj));
  });
}

ACCB1 CosObj ACCB2 DictGet(CosObj dict, ASAtom key) {
  return GuardEntry<CosObj>(CosObj{0, 0}, [&](Host& host) {
    const CosType type = TypeOf(host, dict);
    const char* key_name = host.atoms.GetString(key);
    // The key is checked before the object's type, so a call with an unknown atom on, say, an
    // array reports genErrBadParm and not cosErrExpectedDict.
    if (key_name == nullptr) {
      throw HostError(genErrBadParm, "CosDictGet was given an unknown atom");
    }
    // A stream is accepted as well, since its own dictionary is then searched. A key that is
    // absent is no error: DictGet answers with the null CosObj.
    if (type != CosStream && type != CosDict) {
      throw HostError(
          cosErrExpectedDict,
          std::string("A dictionary was expected, but the object is ") + TypeName(type));
    }
    return host.DocumentOf(dict).DictGet(dict, key_name);
  });
}

ACCB1 ASStm ACCB2 StreamOpenStm(CosObj stream, CosStreamOpenMode mode) {
  return GuardEntry<ASStm>(nullptr, [&](Host& host) {
    const CosType type = TypeOf(host, stream);
    // Document::OpenStream tests the type again, but only this check can say what the object was
    // instead.
    if (type != CosStream) {
      throw HostError(cosErrExpectedStream,
                      std::string("A stream was expected, but the object is ") + TypeName(type));
    }
    Document& document = host.DocumentOf(stream);
    const HostSettings& settings = host.settings();
    // The two marks bracket OpenStream, which reads the data through the source's ReadStream. If
    // that throws, the second mark is never set.
    StageClock::Instance().Mark("stream open");
    ASStm opened =
        document.OpenStream(stream, mode,
                            StreamLimits{settings.spill_directory, settings.stream_memory_limit,
                                         settings.stream_size_limit});
    StageClock::Instance().Mark("stream opened");
    // Testing enabled() first spares an untraced call the label, the handle lookup and the string
    // building. The size reported is that of the opened data, not of the stream's raw form in the
    // file.
    if (host.trace.enabled()) {
      host.trace.Line("CosStreamOpenStm " + document.Label(stream) + " mode " +
                      std::to_string(mode) + " -> " +
                      std::to_string(host.CheckStream(opened).data->size()) + " bytes");
    }
    return opened;
  });
}

}  // namespace

void InstallCosEntries(TableServer& tables) {
  tables.SetEntry("Cos", MARLIN_HOST_ENTRY(CosObjGetType, &ObjGetType));
  tables.SetEntry("Cos", MARLIN_HOST_ENTRY(CosNameValue, &NameValue));
  tables.SetEntry("Cos", MARLIN_HOST_ENTRY(CosDictGet, &DictGet));
  tables.SetEntry("Cos", MARLIN_HOST_ENTRY(CosStreamOpenStm, &StreamOpenStm));
}

}  // namespace marlin::host
