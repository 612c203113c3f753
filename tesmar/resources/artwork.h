#pragma once

// Resource paths of the wizard's artwork (vector pictures, drawn at whatever size a page needs).
namespace tesmar::artwork {

// The application icon: the recorder with a check mark.
inline constexpr const char* kIcon = ":/images/icon.svg";

// Page pictures. The intro and completion pictures are upright (73 x 89 dialog units), the step
// pictures square (91 x 84 dialog units).
inline constexpr const char* kIntroPicture = ":/images/intro.svg";
inline constexpr const char* kCompletionPicture = ":/images/completion.svg";
inline constexpr const char* kInspectionPicture = ":/images/inspection.svg";
inline constexpr const char* kInsulationPicture = ":/images/insulation.svg";
inline constexpr const char* kInputCircuitsPicture = ":/images/input_circuits.svg";
inline constexpr const char* kClimatePicture = ":/images/climate.svg";
inline constexpr const char* kConnectionPicture = ":/images/connection.svg";
inline constexpr const char* kClockPicture = ":/images/clock.svg";
inline constexpr const char* kInstrumentsPicture = ":/images/instruments.svg";

// Connection diagrams of the measurement pages (step pictures): the calibrator's outputs wired
// to the recorder's input blocks A, B, C.
inline constexpr const char* kTriangleDiagram = ":/images/triangle.svg";
inline constexpr const char* kStarDiagram = ":/images/star.svg";
inline constexpr const char* kDipsDiagram = ":/images/dips.svg";

// State images of the signal lists (16 x 16): not tested, passed, failed.
inline constexpr const char* kSignalNotTested = ":/images/state_not_tested.svg";
inline constexpr const char* kSignalPassed = ":/images/state_passed.svg";
inline constexpr const char* kSignalFailed = ":/images/state_failed.svg";

}  // namespace tesmar::artwork
