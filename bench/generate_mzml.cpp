// Writes a large mzML file for the benchmarks, with the same scans as the mzXML
// generator's file: spectra with the cvParams a converter writes, a precursor with
// spectrumRef for each MS/MS spectrum, 32-bit little-endian arrays in Base64, plain or
// zlib-compressed, and an index that the reader skips.
//
//   orbenal_generate_mzml OUTPUT [SCANS] [zlib]

#include <cstdio>
#include <string>

#include "convert/base64.h"
#include "generated_scans.h"

namespace {

// Copies the floats' bytes in host memory order with no byte swap, 4 bytes each, so 250 floats
// give 1000 bytes.
std::string littleEndian(const std::vector<float>& values) {
  return std::string(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(float));
}

// Writes one binaryDataArray. kind is a complete cvParam element, inserted verbatim, that names
// the array. The zlib flag picks both the compression cvParam and whether the bytes are
// compressed, so the two always agree.
void writeArray(std::FILE* out, const char* kind, const std::vector<float>& values, bool zlib) {
  std::string bytes = littleEndian(values);
  // Compression comes before Base64, so the Base64 text carries the zlib stream and not the raw
  // floats.
  if (zlib) bytes = orbenal::bench::zlibCompressed(bytes);
  const std::string encoded = orbenal::convert::encodeBase64(bytes);
  // encodedLength is the character count of the Base64 text, not the byte count of the array.
  std::fprintf(out,
               "          <binaryDataArray encodedLength=\"%zu\">\n"
               "            <cvParam cvRef=\"MS\" accession=\"MS:1000521\" name=\"32-bit float\" "
               "value=\"\"/>\n"
               "            <cvParam cvRef=\"MS\" accession=\"%s\" name=\"%s\" value=\"\"/>\n"
               "            %s\n"
               "            <binary>%s</binary>\n"
               "          </binaryDataArray>\n",
               encoded.size(), zlib ? "MS:1000574" : "MS:1000576",
               zlib ? "zlib compression" : "no compression", kind, encoded.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  // out is null when the command line lacks OUTPUT or the file cannot be opened; startGeneratorRun
  // has already printed the reason.
  const auto [out, scans, zlib] = orbenal::bench::startGeneratorRun(argc, argv);
  if (out == nullptr) return 1;
  // The count is written before any spectrum and matches what follows only because the loop writes
  // exactly scans spectra.
  std::fprintf(out,
               "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
               "<indexedmzML xmlns=\"http://psi.hupo.org/ms/mzml\">\n"
               "  <mzML xmlns=\"http://psi.hupo.org/ms/mzml\" version=\"1.1.0\">\n"
               "    <run id=\"generated\">\n"
               "      <spectrumList count=\"%ld\">\n",
               scans);
  // The generator's seed is fixed inside ScanGenerator, so scan n here holds the same peaks as
  // scan n of the mzXML generator.
  orbenal::bench::ScanGenerator generator;
  for (long n = 1; n <= scans; ++n) {
    const orbenal::bench::GeneratedScan& scan = generator.next();
    // index is zero-based (n - 1) while the id carries n. The base peak m/z is the middle element
    // of the sorted m/z array, e.g. element 500 of a 1000-peak survey scan, and never empty since
    // scans hold at least 100 peaks. Intensity and current grow with n, and scan 10 starts at 62
    // s.
    std::fprintf(
        out,
        "      <spectrum index=\"%ld\" id=\"controllerType=0 controllerNumber=1 scan=%ld\" "
        "defaultArrayLength=\"%zu\">\n"
        "        <cvParam cvRef=\"MS\" accession=\"MS:1000511\" name=\"ms level\" value=\"%d\"/>\n"
        "        <cvParam cvRef=\"MS\" accession=\"%s\" name=\"spectrum\" value=\"\"/>\n"
        "        <cvParam cvRef=\"MS\" accession=\"MS:1000130\" name=\"positive scan\" "
        "value=\"\"/>\n"
        "        <cvParam cvRef=\"MS\" accession=\"MS:1000127\" name=\"centroid spectrum\" "
        "value=\"\"/>\n"
        "        <cvParam cvRef=\"MS\" accession=\"MS:1000504\" name=\"base peak m/z\" "
        "value=\"%.4f\" unitCvRef=\"MS\" unitAccession=\"MS:1000040\" unitName=\"m/z\"/>\n"
        "        <cvParam cvRef=\"MS\" accession=\"MS:1000505\" name=\"base peak intensity\" "
        "value=\"%.1f\" unitCvRef=\"MS\" unitAccession=\"MS:1000131\" unitName=\"number of "
        "detector counts\"/>\n"
        "        <cvParam cvRef=\"MS\" accession=\"MS:1000285\" name=\"total ion current\" "
        "value=\"%.1f\"/>\n"
        "        <scanList count=\"1\">\n"
        "          <cvParam cvRef=\"MS\" accession=\"MS:1000795\" name=\"no combination\" "
        "value=\"\"/>\n"
        "          <scan>\n"
        "            <cvParam cvRef=\"MS\" accession=\"MS:1000016\" name=\"scan start time\" "
        "value=\"%.4f\" unitCvRef=\"UO\" unitAccession=\"UO:0000010\" unitName=\"second\"/>\n"
        "          </scan>\n"
        "        </scanList>\n",
        n - 1, n, scan.mzs.size(), scan.survey ? 1 : 2, scan.survey ? "MS:1000579" : "MS:1000580",
        scan.mzs[scan.mzs.size() / 2], 1e5 + n, 1e7 + n, 60 + n * 0.2);
    // Only MS/MS spectra get a precursor. spectrumRef uses the same id form as the spectrum ids
    // and points at the last survey scan, e.g. scan 15 refers to scan 11. The precursor m/z fills
    // both the isolation target and the selected ion.
    if (!scan.survey) {
      std::fprintf(
          out,
          "        <precursorList count=\"1\">\n"
          "          <precursor spectrumRef=\"controllerType=0 controllerNumber=1 scan=%ld\">\n"
          "            <isolationWindow>\n"
          "              <cvParam cvRef=\"MS\" accession=\"MS:1000827\" name=\"isolation window "
          "target m/z\" value=\"%.5f\" unitCvRef=\"MS\" unitAccession=\"MS:1000040\"/>\n"
          "            </isolationWindow>\n"
          "            <selectedIonList count=\"1\">\n"
          "              <selectedIon>\n"
          "                <cvParam cvRef=\"MS\" accession=\"MS:1000744\" name=\"selected ion "
          "m/z\" value=\"%.5f\" unitCvRef=\"MS\" unitAccession=\"MS:1000040\"/>\n"
          "                <cvParam cvRef=\"MS\" accession=\"MS:1000041\" name=\"charge state\" "
          "value=\"%d\"/>\n"
          "                <cvParam cvRef=\"MS\" accession=\"MS:1000042\" name=\"peak "
          "intensity\" value=\"%.1f\"/>\n"
          "              </selectedIon>\n"
          "            </selectedIonList>\n"
          "            <activation>\n"
          "              <cvParam cvRef=\"MS\" accession=\"MS:1000133\" "
          "name=\"collision-induced dissociation\" value=\"\"/>\n"
          "            </activation>\n"
          "          </precursor>\n"
          "        </precursorList>\n",
          scan.surveyNumber, scan.precursor, scan.precursor, scan.charge, scan.precursorIntensity);
    }
    // Always two arrays, m/z then intensity, both of defaultArrayLength values.
    std::fprintf(out, "        <binaryDataArrayList count=\"2\">\n");
    writeArray(out,
               "<cvParam cvRef=\"MS\" accession=\"MS:1000514\" name=\"m/z array\" value=\"\"/>",
               scan.mzs, zlib);
    writeArray(out,
               "<cvParam cvRef=\"MS\" accession=\"MS:1000515\" name=\"intensity array\" "
               "value=\"\"/>",
               scan.intensities, zlib);
    std::fprintf(out, "        </binaryDataArrayList>\n      </spectrum>\n");
  }
  // The spectrum index is written empty, with offset 0, so it holds no byte positions.
  std::fputs(
      "      </spectrumList>\n    </run>\n  </mzML>\n"
      "  <indexList count=\"1\"><index name=\"spectrum\"></index></indexList>\n"
      "  <indexListOffset>0</indexListOffset>\n</indexedmzML>\n",
      out);
  // A failed fclose, which may be the first sign of a failed buffered write, turns into exit
  // status 1.
  return std::fclose(out) == 0 ? 0 : 1;
}
