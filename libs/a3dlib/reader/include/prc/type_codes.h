/*
 * Gives names to the numbers a PRC stream stores: entity type codes, the layout bits of a
 * tessellation face, and the flag bits packed into index array entries. Type codes are compared as
 * whole values, while the constants in layout and wire are masks to be combined and tested with
 * bitwise operators. All of them mirror stored data, so changing a value changes which streams are
 * understood. Both layout and wire define a kCountMask, and the two differ in width, so the
 * namespace has to match the kind of entry being decoded.
 */
#pragma once

#include <cstdint>

namespace prc {

// Entity type codes as stored in the stream (note the historical spelling "Occurence").
namespace type {
inline constexpr std::uint32_t kPRCBaseWithGraphics = 2;
inline constexpr std::uint32_t kSurfPlane = 86;
inline constexpr std::uint32_t kTopoContext = 141;
inline constexpr std::uint32_t kTess3D = 172;
inline constexpr std::uint32_t kTess3DCompressed = 173;
inline constexpr std::uint32_t kTessFace = 174;
inline constexpr std::uint32_t kTess3DWire = 175;
inline constexpr std::uint32_t kTessMarkup = 176;
inline constexpr std::uint32_t kMiscAttribute = 201;
inline constexpr std::uint32_t kMiscCartesianTransformation = 202;
inline constexpr std::uint32_t kMiscEntityReference = 203;
inline constexpr std::uint32_t kMiscMarkupLinkedItem = 204;
inline constexpr std::uint32_t kMiscReferenceOnPRCBase = 205;
inline constexpr std::uint32_t kMiscReferenceOnTopology = 206;
inline constexpr std::uint32_t kMiscGeneralTransformation = 207;
inline constexpr std::uint32_t kRiBrepModel = 232;
inline constexpr std::uint32_t kRiCurve = 233;
inline constexpr std::uint32_t kRiDirection = 234;
inline constexpr std::uint32_t kRiPlane = 235;
inline constexpr std::uint32_t kRiPointSet = 236;
inline constexpr std::uint32_t kRiPolyBrepModel = 237;
inline constexpr std::uint32_t kRiPolyWire = 238;
inline constexpr std::uint32_t kRiSet = 239;
inline constexpr std::uint32_t kRiCoordinateSystem = 240;
inline constexpr std::uint32_t kAsmModelFile = 301;
inline constexpr std::uint32_t kAsmFileStructure = 302;
inline constexpr std::uint32_t kAsmFileStructureGlobals = 303;
inline constexpr std::uint32_t kAsmFileStructureTree = 304;
inline constexpr std::uint32_t kAsmFileStructureTessellation = 305;
// The stream's spelling is kept in this identifier, while types such as OccurrenceLocation use the
// usual one; a search for either spelling misses the other.
inline constexpr std::uint32_t kAsmProductOccurence = 310;
inline constexpr std::uint32_t kAsmPartDefinition = 311;
inline constexpr std::uint32_t kAsmFilter = 320;
inline constexpr std::uint32_t kMkpView = 501;
inline constexpr std::uint32_t kMkpMarkup = 502;
inline constexpr std::uint32_t kMkpLeader = 503;
inline constexpr std::uint32_t kMkpAnnotationItem = 504;
inline constexpr std::uint32_t kMkpAnnotationSet = 505;
inline constexpr std::uint32_t kMkpAnnotationReference = 506;
inline constexpr std::uint32_t kGraphStyle = 701;
inline constexpr std::uint32_t kGraphMaterial = 702;
inline constexpr std::uint32_t kGraphPicture = 703;
inline constexpr std::uint32_t kGraphTextureApplication = 711;
inline constexpr std::uint32_t kGraphTextureDefinition = 712;
inline constexpr std::uint32_t kGraphTextureTransformation = 713;
inline constexpr std::uint32_t kGraphLinePattern = 721;
inline constexpr std::uint32_t kGraphDottingPattern = 723;
inline constexpr std::uint32_t kGraphHatchingPattern = 724;
inline constexpr std::uint32_t kGraphSolidPattern = 725;
inline constexpr std::uint32_t kGraphVPicturePattern = 726;
inline constexpr std::uint32_t kGraphAmbientLight = 731;
inline constexpr std::uint32_t kGraphPointLight = 732;
inline constexpr std::uint32_t kGraphDirectionalLight = 733;
inline constexpr std::uint32_t kGraphSpotLight = 734;
inline constexpr std::uint32_t kGraphSceneDisplayParameters = 741;
inline constexpr std::uint32_t kGraphCamera = 742;
}  // namespace type

// Bits of a tessellation face's used_entities_flag.
namespace layout {
// The sixteen bits form four groups of four, each in the order polyface, triangle, fan, stripe.
// Shifting a bit left by 4 gives its one-normal form, by 8 its textured form and by 12 both: fan
// 0x0004 becomes 0x0040, 0x0400 and 0x4000. One face may set several bits, so 0x0042 means plain
// triangles together with one-normal fans.
inline constexpr std::uint32_t kPolyface = 0x0001;
inline constexpr std::uint32_t kTriangle = 0x0002;
inline constexpr std::uint32_t kTriangleFan = 0x0004;
inline constexpr std::uint32_t kTriangleStripe = 0x0008;
// One-normal layouts are the bits under 0xF0F0: this group and its textured twin starting at
// 0x1000.
inline constexpr std::uint32_t kPolyfaceOneNormal = 0x0010;
inline constexpr std::uint32_t kTriangleOneNormal = 0x0020;
inline constexpr std::uint32_t kTriangleFanOneNormal = 0x0040;
inline constexpr std::uint32_t kTriangleStripeOneNormal = 0x0080;
// Textured layouts are the bits under 0xFF00, so one test with that mask tells whether a face has
// a textured layout.
inline constexpr std::uint32_t kPolyfaceTextured = 0x0100;
inline constexpr std::uint32_t kTriangleTextured = 0x0200;
inline constexpr std::uint32_t kTriangleFanTextured = 0x0400;
inline constexpr std::uint32_t kTriangleStripeTextured = 0x0800;
inline constexpr std::uint32_t kPolyfaceOneNormalTextured = 0x1000;
inline constexpr std::uint32_t kTriangleOneNormalTextured = 0x2000;
inline constexpr std::uint32_t kTriangleFanOneNormalTextured = 0x4000;
inline constexpr std::uint32_t kTriangleStripeOneNormalTextured = 0x8000;
// In the point counts of one-normal fans and strips: the whole fan or strip has one normal.
inline constexpr std::uint32_t kNormalSingle = 0x40000000;
// Clears bits 30 and 31 and leaves the point count: 0x40000005 gives 5 points with kNormalSingle
// set. Apply it only to one-normal fans and strips, since other layouts keep no flags in their
// counts.
inline constexpr std::uint32_t kCountMask = 0x3FFFFFFF;
}  // namespace layout

// The first entry of each wire in a wire tessellation's index array: its point count and flags.
namespace wire {
// Keeps the low 28 bits, two fewer than layout::kCountMask, because wire flags start at bit 28. An
// entry of 0x30000004 is a wire of 4 points that is both closing and continuous; the wider mask
// would leave both flags in the count.
inline constexpr std::uint32_t kCountMask = 0x0FFFFFFF;
inline constexpr std::uint32_t kIsClosing = 0x10000000;     // ends on its first point again
inline constexpr std::uint32_t kIsContinuous = 0x20000000;  // joined to the wire before it
}  // namespace wire

}  // namespace prc
