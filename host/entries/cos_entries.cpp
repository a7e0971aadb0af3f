// The Cos table: object types, names, dictionary entries and stream data.
#include "CosProcs.h"
#include "entry_points.h"
#include "guard_entry.h"
#include "stage_clock.h"

namespace marlin::host {
namespace {

CosType TypeOf(QPDFObjectHandle object) {
  if (object.isStream())
    return CosStream;
  if (object.isDictionary())
    return CosDict;
  if (object.isArray())
    return CosArray;
  if (object.isName())
    return CosName;
  if (object.isString())
    return CosString;
  if (object.isInteger())
    return CosInteger;
  if (object.isReal())
    return CosReal;
  if (object.isBool())
    return CosBoolean;
  return CosNull;
}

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

// Resolves an object of any open document; the null CosObj is the null object.
QPDFObjectHandle Resolve(Host& host, CosObj object) {
  if (object.a == 0 && object.b == 0) {
    return QPDFObjectHandle::newNull();
  }
  return host.DocumentOf(object).Resolve(object);
}

ACCB1 CosType ACCB2 ObjGetType(CosObj obj) {
  return GuardEntry<CosType>(CosNull, [&](Host& host) { return TypeOf(Resolve(host, obj)); });
}

ACCB1 ASAtom ACCB2 NameValue(CosObj obj) {
  return GuardEntry<ASAtom>(ASAtomNull, [&](Host& host) {
    QPDFObjectHandle object = Resolve(host, obj);
    if (!object.isName()) {
      throw HostError(cosErrExpectedName, std::string("A name was expected, but the object is ") +
                                              TypeName(TypeOf(object)));
    }
    return host.atoms.FromString(NameWithoutSlash(object));
  });
}

ACCB1 CosObj ACCB2 DictGet(CosObj dict, ASAtom key) {
  return GuardEntry<CosObj>(CosObj{0, 0}, [&](Host& host) {
    QPDFObjectHandle object = Resolve(host, dict);
    const char* key_name = host.atoms.GetString(key);
    if (key_name == nullptr) {
      throw HostError(genErrBadParm, "CosDictGet was given an unknown atom");
    }
    QPDFObjectHandle container;
    if (object.isStream()) {
      container = object.getDict();
    } else if (object.isDictionary()) {
      container = object;
    } else {
      throw HostError(
          cosErrExpectedDict,
          std::string("A dictionary was expected, but the object is ") + TypeName(TypeOf(object)));
    }
    return host.DocumentOf(dict).Register(container.getKey(std::string("/") + key_name));
  });
}

ACCB1 ASStm ACCB2 StreamOpenStm(CosObj stream, CosStreamOpenMode mode) {
  return GuardEntry<ASStm>(nullptr, [&](Host& host) {
    QPDFObjectHandle object = Resolve(host, stream);
    if (!object.isStream()) {
      throw HostError(
          cosErrExpectedStream,
          std::string("A stream was expected, but the object is ") + TypeName(TypeOf(object)));
    }
    Document& document = host.DocumentOf(stream);
    StageClock::Instance().Mark("stream open");
    ASStm opened =
        document.OpenStream(object, mode, host.settings().spill_directory,
                            host.settings().stream_memory_limit, host.settings().stream_size_limit);
    StageClock::Instance().Mark("stream opened");
    if (host.trace.enabled()) {
      host.trace.Line("CosStreamOpenStm object " + std::to_string(object.getObjectID()) + " mode " +
                      std::to_string(mode) + " -> " +
                      std::to_string(host.CheckStream(opened).data.size()) + " bytes");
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
