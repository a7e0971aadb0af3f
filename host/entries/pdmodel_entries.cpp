// The PDModel table: pages and annotations of a document.
#include "PDProcs.h"
#include "entry_points.h"
#include "guard_entry.h"

namespace marlin::host {
namespace {

// A document's source reports damage it cannot recover from with exceptions of its own (qpdf's);
// they become "the document is damaged" for the plug-in.
template <typename Body>
auto DamageIsBadFile(Body&& body) {
  // The order of the handlers matters: std::bad_alloc derives from std::exception, so behind the
  // general handler it would be reported as damage. For example, a std::runtime_error saying "bad
  // xref" becomes pdErrBadFile with "The document is damaged: bad xref".
  try {
    return body();
  } catch (const HostError&) {
    // A HostError already carries its code, such as genErrBadParm for a page out of range, and
    // must reach the plug-in unchanged.
    throw;
  } catch (const std::bad_alloc&) {
    // Running out of memory says nothing about the document, so it keeps its own type.
    throw;
  } catch (const std::exception& error) {
    throw HostError(pdErrBadFile, std::string("The document is damaged: ") + error.what());
  }
}

ACCB1 ASInt32 ACCB2 DocGetNumPages(PDDoc doc) {
  return GuardEntry<ASInt32>(0, [&](Host& host) {
    // The handle is checked outside DamageIsBadFile, here and in the entries below, so that a
    // wrong handle is kept apart from a damaged document.
    Document& document = host.CheckDocument(doc);
    return DamageIsBadFile([&] { return document.PageCount(); });
  });
}

ACCB1 PDPage ACCB2 DocAcquirePage(PDDoc doc, ASInt32 page_number) {
  return GuardEntry<PDPage>(nullptr, [&](Host& host) {
    Document& document = host.CheckDocument(doc);
    // The handle is the address of the document's Page record, which FindPage later compares. Page
    // numbers start at 0, and AcquirePage does the range check. Each successful call raises the
    // page's count by one, which PageRelease lowers again.
    return DamageIsBadFile(
        [&] { return reinterpret_cast<PDPage>(&document.AcquirePage(page_number)); });
  });
}

ACCB1 void ACCB2 PageRelease(PDPage page) {
  GuardVoidEntry([&](Host& host) {
    Document::Page& record = host.CheckPage(page);
    // Only the count changes and the source is not asked for anything, so DamageIsBadFile is not
    // needed.
    record.document->ReleasePage(record);
  });
}

ACCB1 ASInt32 ACCB2 PageGetNumAnnots(PDPage page) {
  return GuardEntry<ASInt32>(0, [&](Host& host) {
    Document::Page& record = host.CheckPage(page);
    return DamageIsBadFile([&] { return record.document->AnnotationCount(record); });
  });
}

ACCB1 PDAnnot ACCB2 PageGetAnnot(PDPage page, ASInt32 index) {
  return GuardEntry<PDAnnot>(nullptr, [&](Host& host) {
    Document::Page& record = host.CheckPage(page);
    // Asking twice for the same index on a page gives the same handle, because GetAnnotation makes
    // each record once and then reuses it.
    return DamageIsBadFile(
        [&] { return reinterpret_cast<PDAnnot>(&record.document->GetAnnotation(record, index)); });
  });
}

ACCB1 ASBool ACCB2 AnnotIsValid(PDAnnot annot) {
  return GuardEntry<ASBool>(0, [&](Host& host) -> ASBool {
    Document::Annotation& record = host.CheckAnnotation(annot);
    // Valid means that the registered object is a dictionary. PageGetAnnot does not test this, so
    // an entry of another type still gets a handle and is answered with 0 here.
    return DamageIsBadFile(
        [&] { return record.page->document->TypeOf(record.object) == CosDict ? 1 : 0; });
  });
}

ACCB1 ASAtom ACCB2 AnnotGetSubtype(PDAnnot annot) {
  return GuardEntry<ASAtom>(ASAtomNull, [&](Host& host) {
    Document::Annotation& record = host.CheckAnnotation(annot);
    return DamageIsBadFile([&]() -> ASAtom {
      Document& document = *record.page->document;
      // DictGet needs a dictionary or a stream, so other objects are refused first. The HostError
      // thrown here passes through DamageIsBadFile unchanged and keeps pdErrBadAnnotation.
      if (document.TypeOf(record.object) != CosDict) {
        throw HostError(pdErrBadAnnotation, "The annotation is not a dictionary");
      }
      // A missing key yields the null CosObj, whose type is not CosName, so an absent subtype and
      // one of the wrong type both end as the null atom.
      const CosObj subtype = document.DictGet(record.object, "Subtype");
      // An annotation without a subtype name has no subtype: the null atom, not a failure.
      return document.TypeOf(subtype) == CosName ? host.atoms.FromString(document.NameOf(subtype))
                                                 : ASAtomNull;
    });
  });
}

ACCB1 CosObj ACCB2 AnnotGetCosObj(PDAnnot annot) {
  return GuardEntry<CosObj>(CosObj{0, 0}, [&](Host& host) {
    Document::Annotation& record = host.CheckAnnotation(annot);
    // The object is returned as registered, whatever its type, without going back to the source. A
    // caller that needs a dictionary has to ask AnnotIsValid first.
    return record.object;
  });
}

}  // namespace

void InstallPDModelEntries(TableServer& tables) {
  tables.SetEntry("PDModel", MARLIN_HOST_ENTRY(PDDocGetNumPages, &DocGetNumPages));
  tables.SetEntry("PDModel", MARLIN_HOST_ENTRY(PDDocAcquirePage, &DocAcquirePage));
  tables.SetEntry("PDModel", MARLIN_HOST_ENTRY(PDPageRelease, &PageRelease));
  tables.SetEntry("PDModel", MARLIN_HOST_ENTRY(PDPageGetNumAnnots, &PageGetNumAnnots));
  tables.SetEntry("PDModel", MARLIN_HOST_ENTRY(PDPageGetAnnot, &PageGetAnnot));
  tables.SetEntry("PDModel", MARLIN_HOST_ENTRY(PDAnnotIsValid, &AnnotIsValid));
  tables.SetEntry("PDModel", MARLIN_HOST_ENTRY(PDAnnotGetSubtype, &AnnotGetSubtype));
  tables.SetEntry("PDModel", MARLIN_HOST_ENTRY(PDAnnotGetCosObj, &AnnotGetCosObj));
}

}  // namespace marlin::host
