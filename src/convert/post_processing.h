#pragma once

#include "convert/scan_model.h"
#include "core/host.h"

// The steps between reading an mzXML file and writing it, on the whole table.
namespace orbenal::convert {

// Keeps the peaks with m/z and intensity above 10 in every scan from slot 1 on.
void RemoveZeroValues(ConverterState& state, Host& host);

// RelInt: base-peak intensity of survey scans and precursor intensity of MS/MS scans in
// percent of their largest; an error line when either largest is 0.
void ComputeRelPrecInt(ConverterState& state, Host& host);

// HighestIntensity of each scan, which the relative peak intensities are shares of;
// scans whose highest peak is below 10 are ignored.
void ComputeRelPeakIntensity(ConverterState& state, Host& host);

// Moves a precursor m/z one isotope step (HydrogenMass / charge) down when an intense
// enough peak of the parent scan stands there. The parent is the last scan whose number
// is the parent number; scans without charge or parent are left as they are.
void IsotopeCorrection(ConverterState& state, Host& host);

}  // namespace orbenal::convert
