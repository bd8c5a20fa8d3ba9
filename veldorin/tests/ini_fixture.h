// A complete INI file of 120 value lines, with the values whose results are
// easy to tell on the board. Tests change single values by name.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace korv::veldorin::fixtures {

struct IniValue {
  std::string name;
  std::string text;  // as written after the colon
};

class IniFile {
 public:
  IniFile() {
    Section("OLD SYNC");
    Add("HAS", "300");  // written unchanged to 0x00
    Add("HAE", "2");
    Add("VAS", "3");
    Add("VAE", "4");
    Add("HPS", "5");
    Add("MR", "6");  // 2 in register 0x14
    Add("OHP", "7");
    Section("GENLOCK");
    Add("RT", "0x1FF");
    Add("FD", "2");
    Add("VPM", "1");
    Section("NEW SYNC");
    Add("VT", "0x0A0D");  // 0x020D in 11 bits
    Add("HT", "0x35F");
    Add("VS", "0x1F3");  // with HS: 0x3F03
    Add("HS", "0x7F");
    Add("HP", "0x10");
    Add("VBE", "20");
    Add("HBS", "0x2D0");
    Add("HBE", "0x40");
    Add("VAS", "22");
    Add("VAE", "262");
    Add("HAS", "0x48");
    Add("HAE", "0x2C8");
    Add("BGHS", "0xFF");  // with BGHW: 0x1A7F
    Add("BGHW", "0x1A");
    Add("SGC1", "0x0123");
    Add("SGC2", "0x00E5");
    Section("MIXER");
    for (const char* name : {"BORD0", "BORD1", "BORD2", "BORD3", "MIXON", "CONT", "RGB", "LEV1",
                             "HUE", "SAT", "LEV2", "SVHS", "DM", "DBS"}) {
      Add(name, "0");
    }
    Add("CM0", "1");  // with CM1 0 and CM2 1: CM 5
    Add("CM1", "0");
    Add("CM2", "1");
    for (const char* name : {"ABYP", "AAOD", "AAOL", "AAOA", "LUBYS", "ALPHA78", "ASH", "OVLS",
                             "OVLINV", "ALPHAINV"}) {
      Add(name, "0");
    }
    Add("RECAPT", "1");
    Add("EXTALPHA", "1");
    Add("SHADBR", "1");
    Add("SHADON", "0");
    for (const char* name : {"LSW", "LS", "LIVE8", "FGP", "ZEROB", "ZEROR", "COVLZERO", "RSHFT",
                             "NOTB", "REDSRC", "LVINV", "OVZ", "OVF"}) {
      Add(name, "0");
    }
    Add("BC", "0x1F");  // 0x0F in 0xEF
    Add("1024", "1");   // WR10 0x55 with the six below
    Add("VXP", "0");
    Add("OVLS2", "1");
    Add("VOS", "2");
    Add("MIXLOCK", "0");
    Add("CAPTPIPE", "1");
    Add("ADIF", "0");
    Add("COMP0", "0x11");
    Add("COMP1", "0x22");
    Add("COMP2", "0x33");
    Section("VIDEO");
    Add("OldVSTRT", "0x12");
    Add("PERM", "3");
    for (const char* name : {"BTY", "OLDPGSEL"}) Add(name, "0");
    Add("RWS", "1");
    Add("WWS", "2");
    Add("IWS", "3");
    Add("BYCAP", "0x15");  // 5 in 0x92
    Add("NINT", "1");
    Add("INVODD", "0");
    Add("INVODDL", "1");
    Add("CKM", "2");  // with MS16 1, ORIG 0, DALE 1: 0x52 in 0x85
    Add("MS16", "1");
    Add("ORIG", "0");
    Add("DALE", "1");
    Add("TOP", "0x1234");
    Add("BOT", "0x0567");
    Add("NewVSTRT", "0x0089");
    Add("BITC", "0x0ABC");
    Add("NTAP", "0x0DEF");
    Add("MCS16", "1");
    Add("MADR", "0");  // taken from the memory segment
    Add("MAP", "2");
    Add("MEM816", "1");
    Section("RAMDAC");
    Add("WRMODE", "0x01");
    Add("COLOR", "0x02");
    Add("MASK", "0xFF");
    Add("RDMODE", "0x04");
    Add("OVWRMODE", "0x05");
    Add("OVREG", "0x06");
    Add("CMDREG", "0x4C");  // 0x40, and with the four bits below: 0x4D
    Add("CMD0", "1");
    Add("CMD1", "0");
    Add("CMD2", "1");
    Add("CMD3", "1");
    Add("OVRDMODE", "0x08");
    Section("OUTPUTS");
    Add("VGA6", "2");  // channel 6 of DAC 0x4C on
    Add("VGA7", "0");
    Add("DAC5", "1");  // channel 5 on
  }

  // Changes the value of the first line named `name` after `after` lines.
  IniFile& Set(const std::string& name, const std::string& text, size_t after = 0) {
    for (size_t i = after; i < values_.size(); ++i) {
      if (values_[i].name == name) {
        values_[i].text = text;
        return *this;
      }
    }
    return *this;
  }
  IniFile& Truncate(size_t valueLines) {
    values_.resize(valueLines);
    return *this;
  }
  size_t size() const { return values_.size(); }

  std::string Text() const {
    std::string text = "; veldorin set-up for tests\r\n\r\n";
    for (size_t i = 0; i < values_.size(); ++i) {
      for (const auto& [before, header] : sections_) {
        if (before == i) text += "[" + header + "]\r\n";
      }
      text += values_[i].name + " : " + values_[i].text + "\r\n";
    }
    return text;
  }

 private:
  void Section(const std::string& header) { sections_.emplace_back(values_.size(), header); }
  void Add(const std::string& name, const std::string& text) { values_.push_back({name, text}); }

  std::vector<IniValue> values_;
  std::vector<std::pair<size_t, std::string>> sections_;
};

}  // namespace korv::veldorin::fixtures
