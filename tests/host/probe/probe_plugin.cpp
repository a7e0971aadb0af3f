// Probe.api: a small plug-in that drives the host in the tests the way Marlin.api does, without
// the 3D library: it starts with the same protocol, builds a menu and a button, and its items
// walk the active document, read its 3D streams, ask the save and options dialogs, write a
// small VTK file, raise alerts and let a host error go unhandled.
#include <commdlg.h>
#include <marlin_desktop.h>
#include <sys/stat.h>
#include <unistd.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "PIHeaders.h"

namespace {

// Takes a plug-in through its start-up and then answers menu items and a toolbar button.
// PlugInMain hands the host Setup, which imports the function tables and hands on Handshake; that
// one registers the callbacks, and Init among them builds the button and the menu. The order
// matters, because the calls into the host go through the tables that Setup fills. Walk and Export
// share Streams and ReadStream, and several items print their result to standard output and flush
// it, so that it can be read from outside while the host still runs.
bool Import(const char* name, ASVersion version, HFT& table, ASUns32& got) {
  table = ASExtensionMgrGetHFT(ASAtomFromString(name), version);
  got = table != nullptr ? HFTGetVersion(table) : 0;
  return table != nullptr;
}

// The page and annotation numbers are indexes from 0. The stream is a handle, not the data, which
// ReadStream fetches later.
struct Stream3D {
  int page;
  int annot;
  std::string subtype;
  CosObj stream;
};

// Every 3D annotation's stream of the active document (3DD entries that are streams).
std::vector<Stream3D> Streams(PDDoc doc) {
  std::vector<Stream3D> found;
  // Equal strings give the same atom, so subtypes can be compared as plain values in the loop.
  const ASAtom three_d = ASAtomFromString("3D");
  for (ASInt32 i = 0; i < PDDocGetNumPages(doc); ++i) {
    PDPage page = PDDocAcquirePage(doc, i);
    for (ASInt32 j = 0; j < PDPageGetNumAnnots(page); ++j) {
      PDAnnot annot = PDPageGetAnnot(page, j);
      if (!PDAnnotIsValid(annot) || PDAnnotGetSubtype(annot) != three_d)
        continue;
      CosObj value = CosDictGet(PDAnnotGetCosObj(annot), ASAtomFromString("3DD"));
      // This passes over annotations without a 3DD entry as well as those whose entry is another
      // kind of object, such as a dictionary.
      if (CosObjGetType(value) != CosStream)
        continue;
      const ASAtom subtype = CosNameValue(CosDictGet(value, ASAtomFromString("Subtype")));
      found.push_back({i, j, ASAtomGetString(subtype), value});
    }
    PDPageRelease(page);
  }
  return found;
}

// Reads a stream in 1024-byte pieces, as the export does; returns the byte count.
long ReadStream(CosObj stream, std::string* reads) {
  ASStm stm = CosStreamOpenStm(stream, cosOpenFiltered);
  char buffer[1024];
  long total = 0;
  for (;;) {
    const ASTCount got = ASStmRead(buffer, 1, 1024, stm);
    total += got;
    if (reads != nullptr)
      *reads += (reads->empty() ? "" : ",") + std::to_string(got);
    // A piece shorter than 1024 bytes marks the end. A stream of 2500 bytes is read as
    // "1024,1024,452", and one of exactly 2048 needs a last empty read: "1024,1024,0".
    if (got < 1024)
      break;
  }
  ASStmClose(stm);
  return total;
}

// Meant for use inside a HANDLER block, where ERRORCODE is the error just raised. Returning a
// string copies the text out of the local buffer.
std::string ErrorText() {
  char text[512];
  return ASGetErrorString(ERRORCODE, text, sizeof text);
}

ACCB1 void ACCB2 Walk(void*) {
  DURING
  AVDoc active = AVAppGetActiveDoc();
  if (active == nullptr) {
    AVAlertNote("There is no open document");
    // A plain return would leave the exception frame of DURING in place; this macro removes it
    // first.
    E_RTRN_VOID;
  }
  for (const Stream3D& s : Streams(AVDocGetPDDoc(active))) {
    std::string reads;
    const long bytes = ReadStream(s.stream, &reads);
    // A 9-byte PRC stream on the first annotation of the first page prints "page 0 annot 0 PRC 9
    // bytes reads 9".
    std::printf("page %d annot %d %s %ld bytes reads %s\n", s.page, s.annot, s.subtype.c_str(),
                bytes, reads.c_str());
  }
  HANDLER
  std::printf("caught %d\n", static_cast<int>(ERRORCODE));
  AVAlertNote(ErrorText().c_str());
  END_HANDLER
  std::fflush(stdout);
}

// Binary data in legacy VTK files is big-endian. Shifting gives that order on any machine: 3
// becomes the bytes 0, 0, 0, 3.
void WriteBigEndian(std::FILE* f, std::uint32_t v) {
  const unsigned char b[4] = {static_cast<unsigned char>(v >> 24),
                              static_cast<unsigned char>(v >> 16),
                              static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
  std::fwrite(b, 1, 4, f);
}

// One triangle per PRC stream, in the classic legacy VTK layout.
bool WriteVtk(const std::string& path, int meshes, bool ascii) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr)
    return false;
  std::fprintf(f, "# vtk DataFile Version 4.2\nprobe\n%s\nDATASET POLYDATA\nPOINTS %d float\n",
               ascii ? "ASCII" : "BINARY", meshes * 3);
  for (int m = 0; m < meshes * 3; ++m) {
    if (ascii) {
      std::fprintf(f, "%d 0 0\n", m);
    } else {
      // Zero has the same four bytes as a float and as an integer, so the integer writer serves
      // for the coordinates. All binary points therefore lie at the origin, while the ASCII ones
      // run along the x axis.
      for (int k = 0; k < 3; ++k)
        WriteBigEndian(f, 0);
    }
  }
  if (!ascii)
    std::fputc('\n', f);
  // The second number counts all the integers of the list, a leading 3 and three point indexes per
  // triangle: two meshes give "POLYGONS 2 8".
  std::fprintf(f, "POLYGONS %d %d\n", meshes, meshes * 4);
  for (int m = 0; m < meshes; ++m) {
    if (ascii) {
      // Triangles share no points: mesh 1 uses points 3, 4 and 5.
      std::fprintf(f, "3 %d %d %d\n", 3 * m, 3 * m + 1, 3 * m + 2);
    } else {
      WriteBigEndian(f, 3);
      for (int k = 0; k < 3; ++k)
        WriteBigEndian(f, static_cast<std::uint32_t>(3 * m + k));
    }
  }
  if (!ascii)
    std::fputc('\n', f);
  std::fprintf(f, "CELL_DATA %d\nSCALARS mesh_id int\nLOOKUP_TABLE default\n", meshes);
  for (int m = 0; m < meshes; ++m) {
    if (ascii) {
      std::fprintf(f, "%d\n", m);
    } else {
      WriteBigEndian(f, static_cast<std::uint32_t>(m));
    }
  }
  if (!ascii)
    std::fputc('\n', f);
  // Closing writes out what is still buffered, so a failure at that point also makes the result
  // false.
  return std::fclose(f) == 0;
}

ACCB1 void ACCB2 Export(void*) {
  // The buffer goes in with the suggested name and comes back with the chosen path.
  char file[1024] = "Export.vtk";
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.lpstrFilter = "Visualization Toolkit VTK Files (*.vtk)\0*.vtk\0\0";
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrDefExt = "vtk";
  ofn.Flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
  if (!GetSaveFileNameA(&ofn))
    return;
  int prc_streams = 0;
  DURING
  AVDoc active = AVAppGetActiveDoc();
  if (active == nullptr) {
    AVAlertNote("There is no open document");
    E_RTRN_VOID;
  }
  for (const Stream3D& s : Streams(AVDocGetPDDoc(active))) {
    if (s.subtype != "PRC")
      continue;
    // The data is dropped; reading it shows that the stream can be read, and an error here ends
    // the export before the options are asked for.
    ReadStream(s.stream, nullptr);
    ++prc_streams;
  }
  HANDLER
  AVAlertNote(ErrorText().c_str());
  E_RTRN_VOID;
  END_HANDLER
  auto* service = marlin::desktop::GetService();
  if (service == nullptr)
    return;
  // The answer is an index into the list, 0 for ASCII and 1 for BINARY. An empty answer ends the
  // export with no file written.
  auto option =
      service->Choose("VTK Output Options", "Format of the VTK file", {"ASCII", "BINARY"}, 1);
  if (!option)
    return;
  // Any value counts, even an empty one: the export then ends without a file and without an alert.
  if (std::getenv("PROBE_WRITE_NOTHING") != nullptr)
    return;
  if (!WriteVtk(file, prc_streams, *option == 0))
    AVAlertNote("Unable to write the file");
}

ACCB1 void ACCB2 Alert(void*) {
  AVAlertNote("probe alert");
}

ACCB1 void ACCB2 Unhandled(void*) {
  // A dictionary lookup in the null object: the host raises, nothing here handles it.
  const CosObj value = CosDictGet(CosObj{0, 0}, ASAtomFromString("Key"));
  // This line appears only if control comes back to the plug-in after the error.
  std::printf("continued with type %d\n", static_cast<int>(CosObjGetType(value)));
  std::fflush(stdout);
}

ACCB1 void ACCB2 Temp(void*) {
  const char* temp = std::getenv("temp");
  struct stat info {};
  const bool there = temp != nullptr && ::stat(temp, &info) == 0;
  // The mode is the nine permission bits in octal, such as 700, or 0 when the directory cannot be
  // examined.
  std::printf("temp %s mode %o\n", temp != nullptr ? temp : "(none)",
              there ? static_cast<unsigned>(info.st_mode & 0777) : 0u);
  if (there) {
    std::FILE* f = std::fopen((std::string(temp) + "/MRVTemp.prc").c_str(), "wb");
    if (f != nullptr)
      std::fclose(f);
  }
  std::fflush(stdout);
}

// Says where `temp` is, then waits to be ended by a signal.
ACCB1 void ACCB2 Wait(void* data) {
  // Temp flushes its output, so the path can be read before the wait starts.
  Temp(data);
  // The wait is bounded, so the item returns by itself after about 30 seconds if no signal ends
  // it.
  for (int i = 0; i < 30; ++i)
    ::sleep(1);
}

ACCB1 void ACCB2 Version(void*) {
  AVTVersionNumPart major = 0, minor = 0;
  AVAppGetVersion(&major, &minor);
  std::printf("version %d.%d\n", major, minor);
  std::fflush(stdout);
}

ACCB1 ASBool ACCB2 Enabled(void*) {
  return true;
}

void AddItem(AVMenu menu, const char* title, const char* name, void* proc, AVMenuIndex index) {
  AVMenuItem item = AVMenuItemNew(title, name, nullptr, true, 0, 0, nullptr, gExtensionID);
  // An item that could not be made is left out, and the others are still added.
  if (item == nullptr)
    return;
  AVMenuItemSetExecuteProc(item, ASCallbackCreateProto(AVExecuteProc, proc), nullptr);
  AVMenuItemSetComputeEnabledProc(item, ASCallbackCreateProto(AVComputeEnabledProc, &Enabled),
                                  nullptr);
  AVMenuAddMenuItem(menu, item, index);
}

// PROBE_REFUSE names a start-up stage ("export-tables", "import-replace-and-register",
// "initialisation") whose callback then returns false.
bool Refuses(const char* stage) {
  const char* refused = std::getenv("PROBE_REFUSE");
  return refused != nullptr && std::strcmp(refused, stage) == 0;
}

ACCB1 ASBool ACCB2 ExportTables() {
  return !Refuses("export-tables");
}

ACCB1 ASBool ACCB2 ImportReplaceAndRegister() {
  return !Refuses("import-replace-and-register");
}

ACCB1 ASBool ACCB2 Init() {
  // Tested before anything is built, so a refused start leaves no button or menu behind.
  if (Refuses("initialisation")) {
    return false;
  }
  AVToolBar bar = AVAppGetToolBar();
  AVToolButton end = AVToolBarGetButtonByName(bar, ASAtomFromString("endToolsGroup"));
  AVToolButton button = AVToolButtonNew(ASAtomFromString("Probe:Button"), nullptr, true, false);
  AVToolBarAddButton(bar, button, true, end);
  // The button runs the same procedure as the first menu item.
  AVToolButtonSetExecuteProc(button, ASCallbackCreateProto(AVExecuteProc, &Export), nullptr);
  AVToolButtonSetHelpText(button, "Probe button");

  AVMenu menu = AVMenuNew("Probe", "Probe:Menu", gExtensionID);
  if (menu == nullptr) {
    AVAlertNote("Unable to create the probe menu");
    // Start-up still counts as successful here, with the button in place but no menu.
    return true;
  }
  AddItem(menu, "&Export", "ADBE:Marlin_Export", reinterpret_cast<void*>(&Export), 0);
  AddItem(menu, "Walk", "Probe:Walk", reinterpret_cast<void*>(&Walk), 1);
  AddItem(menu, "Alert", "Probe:Alert", reinterpret_cast<void*>(&Alert), 2);
  AddItem(menu, "Unhandled", "Probe:Unhandled", reinterpret_cast<void*>(&Unhandled), 3);
  AddItem(menu, "Temp", "Probe:Temp", reinterpret_cast<void*>(&Temp), 4);
  AddItem(menu, "Version", "Probe:Version", reinterpret_cast<void*>(&Version), 5);
  AddItem(menu, "Wait", "Probe:Wait", reinterpret_cast<void*>(&Wait), 6);
  AVMenubarAddMenu(AVAppGetMenubar(), menu, 8);
  return true;
}

ACCB1 ASBool ACCB2 Nothing() {
  return true;
}

ACCB1 ASBool ACCB2 Handshake(ASUns32 version, void* data) {
  if (version != HANDSHAKE_V0200)
    return false;
  auto* record = static_cast<PIHandshakeData_V0200*>(data);
  record->extensionName = ASAtomFromString("Probe:Probe");
  record->exportHFTsCallback = ASCallbackCreateProto(ASCallback, &ExportTables);
  record->importReplaceAndRegisterCallback =
      ASCallbackCreateProto(ASCallback, &ImportReplaceAndRegister);
  record->initCallback = ASCallbackCreateProto(ASCallback, &Init);
  record->unloadCallback = ASCallbackCreateProto(ASCallback, &Nothing);
  return true;
}

ACCB1 ASBool ACCB2 Setup(ASUns32 version, void* data) {
  auto* record = static_cast<PISDKData_V0200*>(data);
  // The record's own version is read only once the argument has matched.
  if (version != HANDSHAKE_V0200 || record->handshakeVersion != HANDSHAKE_V0200)
    return false;
  gExtensionID = record->extensionID;
  // Import makes atoms and asks for tables through the core table, so the host's one must be in
  // place before the first import. The import of "Core" then replaces it.
  gCoreHFT = record->coreHFT;
  if (!Import("AcroSupport", 0x80000, gAcroSupportHFT, gAcroSupportVersion) ||
      !Import("Core", 0x50000, gCoreHFT, gCoreVersion) ||
      !Import("Cos", 0x60000, gCosHFT, gCosVersion) ||
      !Import("PDModel", 0x60000, gPDModelHFT, gPDModelVersion) ||
      !Import("AcroView", 0x60000, gAcroViewHFT, gAcroViewVersion)) {
    return false;
  }
  record->handshakeCallback = ASCallbackCreateProto(ASCallback, &Handshake);
  return true;
}

}  // namespace

extern "C" PI_EXPORT ACCB1 ASBool ACCB2 PlugInMain(ASInt32 appHandshakeVersion,
                                                   ASInt32* handshakeVersion,
                                                   PISetupSDKProcType* setupProc, void*) {
  *handshakeVersion = std::min<ASInt32>(appHandshakeVersion, static_cast<ASInt32>(HANDSHAKE_V0200));
  *setupProc = &Setup;
  return true;
}
