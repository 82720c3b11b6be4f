// Reading a machine description: INI-like sections, one "key = value" per line.
#include <algorithm>
#include <cctype>
#include <map>
#include <sstream>
#include <tuple>
#include <unordered_set>

#include "machine/sim/description.h"
#include "machine/sim/text_values.h"

namespace machine::sim {
namespace {

// Turns description text into a Description in one pass. m_kind records which section is open, and
// each key line writes into the last entry appended for that kind. Duplicate names, letters,
// ports, adapters and files are caught as their headers arrive. Checks that need the whole text,
// such as references to drives described later and shared addresses, run in Finish once every line
// has been read.
class Parser {
  public:
    // Only references are held, so the Description and the error string must outlive the parser;
    // the parser writes error only when it fails.
    Parser(Description& d, std::string& error) : m_d(d), m_error(error) {}

    // Reading stops at the first line that fails, so at most one message is produced. Finish runs
    // only when every line was accepted, and a failed run leaves the Description partly filled.
    bool Run(const std::string& text) {
        std::istringstream in(text);
        std::string raw;
        while (std::getline(in, raw)) {
            // The counter is advanced before any check, blank and comment lines included, so every
            // message names the 1-based line of the text.
            ++m_line;
            std::string line = Trim(StripComment(raw));
            if (line.empty()) continue;
            // A line that starts with '[' opens a section; any other line is a key for the section
            // currently open.
            bool ok = line[0] == '[' ? Section(line) : KeyValue(line);
            if (!ok) return false;
        }
        return Finish();
    }

  private:
    // Says which vector's last entry receives the keys that follow; None lasts until the first
    // header, so a key above every header is refused.
    enum class Kind { None, Machine, Drive, Port, Letter, DosDevice, Aspi, Adapter, File };

    // Always returns false so callers can write "return Fail(...)"; the message takes whatever
    // m_line holds, which Finish resets to point at the entry being blamed.
    bool Fail(const std::string& why) {
        m_error = "line " + std::to_string(m_line) + ": " + why;
        return false;
    }

    // The text between the brackets is split into words; the kind is compared in lower case and
    // the argument is kept as written, so "[Drive cd0]" opens a drive named "cd0".
    bool Section(const std::string& line) {
        if (line.back() != ']') return Fail("a section header ends with ']'");
        std::vector<std::string> words = Words(line.substr(1, line.size() - 2));
        if (words.empty()) return Fail("empty section header");
        const std::string kind = Lower(words[0]);
        // This comes before the word-count check so a file path with blanks, as in "[file my
        // disc.img]", is not refused as too many words.
        if (kind == "file") return FileSection(Trim(line.substr(1, line.size() - 2)));
        const std::string arg = words.size() > 1 ? words[1] : std::string();
        if (words.size() > 2) return Fail("too many words in section header");
        // Each branch below either requires one argument or forbids it; both lambdas return the
        // result of Fail, so they can be returned directly.
        auto needArg = [&](const char* what) {
            return arg.empty() ? Fail(std::string("[") + kind + "] needs " + what) : true;
        };
        auto noArg = [&] { return arg.empty() ? true : Fail("[" + kind + "] takes no name"); };
        if (kind == "machine") {
            m_kind = Kind::Machine;
            return noArg();
        }
        // A repeated [machine] or [aspi] header is not refused; its keys land in the same fields
        // and a later value overwrites an earlier one.
        if (kind == "aspi") {
            m_kind = Kind::Aspi;
            m_d.aspi.present = true;
            return noArg();
        }
        if (kind == "drive") {
            if (!needArg("a name")) return false;
            // Drive names are kept exactly as written, so the lookups in Finish are
            // case-sensitive.
            if (!m_driveNames.insert(arg).second)
                return Fail("drive '" + arg + "' is described twice");
            m_kind = Kind::Drive;
            // Headers only ever append, so drives.back() stays this section's drive until the next
            // header changes m_kind.
            m_d.drives.emplace_back();
            m_d.drives.back().name = arg;
            m_d.drives.back().line = m_line;
            return true;
        }
        if (kind == "port" || kind == "adapter") {
            if (!needArg("a number")) return false;
            uint64_t n;
            // The range is checked on the 64-bit value before narrowing, so "256" is refused
            // instead of wrapping.
            if (!ParseNumber(arg, n) || n > 255)
                return Fail("'" + arg + "' is not a number 0 to 255");
            if (kind == "port") {
                if (FindPort(static_cast<int>(n)))
                    return Fail("port " + arg + " is described twice");
                m_kind = Kind::Port;
                m_d.ports.emplace_back();
                m_d.ports.back().number = static_cast<int>(n);
                m_d.ports.back().line = m_line;
            } else {
                // Adapters are few, so a linear scan finds a repeated index.
                for (const AdapterSpec& a : m_d.adapters)
                    if (a.index == static_cast<int>(n))
                        return Fail("adapter " + arg + " is described twice");
                m_kind = Kind::Adapter;
                m_d.adapters.emplace_back();
                m_d.adapters.back().index = static_cast<int>(n);
                m_d.adapters.back().line = m_line;
            }
            return true;
        }
        if (kind == "letter") {
            if (!needArg("a drive letter")) return false;
            // LetterOf accepts "d" or "D:" and returns the upper-case letter, or 0 for anything
            // else.
            char c = LetterOf(arg);
            if (c == 0) return Fail("'" + arg + "' is not a drive letter A to Z");
            if (FindLetter(c)) return Fail(std::string("letter ") + c + " is described twice");
            m_kind = Kind::Letter;
            m_d.letters.emplace_back();
            m_d.letters.back().letter = c;
            m_d.letters.back().line = m_line;
            // The header also registers "X:" as an MS-DOS name with no drive or target yet; a
            // later "drive =" key in this section fills that name in.
            AddDosName({std::string(1, c) + ":", "", "", m_line});
            return true;
        }
        if (kind == "dos-device") {
            if (!needArg("a name")) return false;
            // The lookup ignores case, so "CdRom0" clashes with an earlier "cdrom0".
            if (NameTaken(arg)) return Fail("MS-DOS name '" + arg + "' is given twice");
            m_kind = Kind::DosDevice;
            // The name starts out pointing at a device path built from itself; a "target" key in
            // this section can replace it.
            AddDosName({arg, "", "\\Device\\" + arg, m_line});
            return true;
        }
        return Fail("unknown section [" + words[0] + "]");
    }

    // Only the first '=' splits the line, so a value may itself contain '='. The key is
    // lower-cased, so "Vendor = ABC" reaches the "vendor" branch.
    bool KeyValue(const std::string& line) {
        size_t eq = line.find('=');
        if (eq == std::string::npos) return Fail("expected 'key = value'");
        std::string key = Lower(Trim(line.substr(0, eq)));
        std::string value;
        std::string why;
        // The value is unquoted before the key is checked, so a bad quoted value is reported even
        // when the key is missing.
        if (!Unquote(Trim(line.substr(eq + 1)), value, why)) return Fail(why);
        if (key.empty()) return Fail("a key is missing before '='");
        // Because headers only append, back() of each vector is the entry the open header created.
        // For DosDevice this holds because names are appended elsewhere only while a drive section
        // is open.
        switch (m_kind) {
            case Kind::None:
                return Fail("'" + key + "' comes before any section");
            case Kind::Machine:
                return MachineKey(key, value);
            case Kind::Drive:
                return DriveKey(m_d.drives.back(), key, value);
            case Kind::Port:
                return PortKey(m_d.ports.back(), key, value);
            case Kind::Letter:
                return LetterKey(m_d.letters.back(), key, value);
            case Kind::DosDevice:
                return DosDeviceKey(m_d.dosNames.back(), key, value);
            case Kind::Aspi:
                return AspiKey(key, value);
            case Kind::Adapter:
                return AdapterKey(m_d.adapters.back(), key, value);
            case Kind::File:
                return FileKey(m_d.files.back(), key, value);
        }
        // Reached only with a value outside the enum; the switch already returns for every listed
        // kind.
        return false;
    }

    bool Unknown(const std::string& key, const char* section) {
        return Fail("unknown key '" + key + "' in [" + section + "]");
    }

    // The range is checked after parsing, and the message gives the largest allowed value in
    // decimal.
    bool Number(const std::string& key, const std::string& value, uint64_t max, uint64_t& out) {
        if (!ParseNumber(value, out) || out > max)
            return Fail(key + ": '" + value + "' is not a number up to " + std::to_string(max));
        return true;
    }

    // The max each caller passes is what keeps the cast to T from losing bits.
    template <class T>
    bool NumberInto(const std::string& key, const std::string& value, uint64_t max, T& out) {
        uint64_t n;
        if (!Number(key, value, max, n)) return false;
        out = static_cast<T>(n);
        return true;
    }

    bool Flag(const std::string& key, const std::string& value, bool& out) {
        if (!ParseBool(value, out)) return Fail(key + ": '" + value + "' is not yes or no");
        return true;
    }

    bool Error(const std::string& key, const std::string& value, DWORD& out) {
        if (!ParseErrorCode(value, out))
            return Fail(key + ": '" + value + "' is not an error code");
        return true;
    }

    bool Hex(const std::string& key, const std::string& value, std::vector<uint8_t>& out) {
        if (!ParseHexBytes(value, out)) return Fail(key + ": '" + value + "' is not hex bytes");
        return true;
    }

    // A key not listed here is refused with the section named, as in every section handler.
    bool MachineKey(const std::string& key, const std::string& value) {
        if (key == "platform") {
            // "fail" is tested before the number so it is not reported as a bad number.
            if (Lower(value) == "fail") {
                m_d.versionFails = true;
                return true;
            }
            return NumberInto(key, value, 0xFFFFFFFFu, m_d.platformId);
        }
        if (key == "version") {
            // The value needs exactly three dot-separated parts, each up to 0xFFFFFFFF; "5.1.2600"
            // gives major 5, minor 1, build 2600. Nothing is stored unless all three parse.
            std::vector<std::string> parts = Split(value, '.');
            uint64_t n[3] = {0, 0, 0};
            if (parts.size() != 3) return Fail("version: expected major.minor.build");
            for (int i = 0; i < 3; ++i)
                if (!Number(key, parts[i], 0xFFFFFFFFu, n[i])) return false;
            m_d.versionGiven = true;
            m_d.major = static_cast<DWORD>(n[0]);
            m_d.minor = static_cast<DWORD>(n[1]);
            m_d.build = static_cast<DWORD>(n[2]);
            return true;
        }
        if (key == "service-pack") {
            // The length is checked before storing, so a long value leaves the previous one in
            // place.
            if (value.size() > 127) return Fail("service-pack: at most 127 characters");
            m_d.servicePack = value;
            return true;
        }
        // Any case is accepted; everything other than "virtual" means the real clock.
        if (key == "clock") {
            std::string v = Lower(value);
            if (v != "real" && v != "virtual") return Fail("clock: real or virtual");
            m_d.virtualClock = v == "virtual";
            return true;
        }
        if (key == "program") {
            if (value.empty()) return Fail("program: a path is needed");
            m_d.program = value;
            return true;
        }
        if (key == "power-off") {
            std::string v = Lower(value);
            if (v == "allowed")
                m_d.powerOff = Description::Allowed;
            else if (v == "denied")
                m_d.powerOff = Description::Denied;
            else if (v == "fails")
                m_d.powerOff = Description::Fails;
            else
                return Fail("power-off: allowed, denied or fails");
            return true;
        }
        if (key == "fault") return MachineFaultValue(value);
        return Unknown(key, "machine");
    }

    // "create-event [ERROR] [nth N | from N]" or "wait [nth N | from N]"
    bool MachineFaultValue(const std::string& value) {
        // w[0] names the fault, and i then walks the remaining words. Each step consumes what it
        // knows, and any word left over is refused.
        std::vector<std::string> w = Words(value);
        if (w.empty()) return Fail("fault: what fails?");
        MachineFault f;
        size_t i = 1;
        std::string what = Lower(w[0]);
        if (what == "create-event") {
            // The error code is optional, and a following "nth" or "from" marks where it is
            // absent. "create-event ERR from 3 to 5" reads ERR as the code, then OccurrenceFrom
            // takes "from 3 to 5" and i reaches 6, the word count.
            if (i < w.size() && !IsOccurrenceWord(w[i])) {
                if (!Error("fault", w[i], f.error)) return false;
                ++i;
            }
        } else if (what != "wait") {
            return Fail("fault: create-event or wait, not '" + w[0] + "'");
        }
        if (!OccurrenceFrom(w, i, f.when)) return false;
        if (i != w.size()) return Fail("fault: unexpected '" + w[i] + "'");
        (what == "wait" ? m_d.waitFaults : m_d.createEventFaults).push_back(f);
        return true;
    }

    // Shared by both fault parsers to tell an optional error code from the start of an occurrence
    // clause.
    static bool IsOccurrenceWord(const std::string& w) {
        std::string l = Lower(w);
        return l == "nth" || l == "from";
    }

    // Returns true without touching out when no clause follows, so f.when keeps its default.
    // Otherwise it consumes the clause, moves i past it, and accepts counts from 1 to 1000000000,
    // which fit an int.
    bool OccurrenceFrom(const std::vector<std::string>& w, size_t& i, Occurrence& out) {
        if (i >= w.size() || !IsOccurrenceWord(w[i])) return true;
        out.kind = Lower(w[i]) == "nth" ? Occurrence::Only : Occurrence::From;
        if (i + 1 >= w.size()) return Fail(w[i] + " needs a count");
        uint64_t n;
        if (!ParseNumber(w[i + 1], n) || n == 0 || n > 1000000000)
            return Fail(w[i] + ": '" + w[i + 1] + "' is not a count from 1");
        out.n = static_cast<int>(n);
        i += 2;
        // "from N to M": a run of occurrences.
        if (out.kind == Occurrence::From && i < w.size() && Lower(w[i]) == "to") {
            if (i + 1 >= w.size()) return Fail("to needs a count");
            uint64_t m;
            // The end must not be below the start: "from 5 to 5" is a single occurrence, and "from
            // 5 to 4" is refused.
            if (!ParseNumber(w[i + 1], m) || m < n || m > 1000000000)
                return Fail("to: '" + w[i + 1] + "' is not a count from " + std::to_string(n));
            out.last = static_cast<int>(m);
            i += 2;
        }
        return true;
    }

    // The value holds pairs of part name and number; parts and fields are parallel, so a part's
    // position in parts picks the field to write. Parts left unnamed keep their earlier values, a
    // repeated part takes its last value, and an empty value writes nothing.
    bool Address(const std::string& key, const std::string& value,
                 const std::vector<std::string>& parts, std::vector<int*> fields) {
        std::vector<std::string> w = Words(value);
        if (w.size() % 2 != 0) return Fail(key + ": expected pairs like '" + parts[0] + " 0'");
        for (size_t i = 0; i < w.size(); i += 2) {
            // The word is lowered before the search, so the part names in parts must be written in
            // lower case.
            auto it = std::find(parts.begin(), parts.end(), Lower(w[i]));
            if (it == parts.end()) return Fail(key + ": unknown part '" + w[i] + "'");
            uint64_t n;
            if (!Number(key, w[i + 1], 255, n)) return false;
            *fields[static_cast<size_t>(it - parts.begin())] = static_cast<int>(n);
        }
        return true;
    }

    // Every branch either stores into this drive's spec or fails. Keys that repeat simply
    // overwrite, apart from "names", "letter" and "fault", which add entries.
    bool DriveKey(DriveSpec& s, const std::string& key, const std::string& value) {
        if (key == "form") {
            std::string v = Lower(value);
            if (v != "atapi" && v != "scsi") return Fail("form: atapi or scsi");
            s.atapi = v == "atapi";
            return true;
        }
        if (key == "device-type") return NumberInto(key, value, 31, s.deviceType);
        if (key == "rmb" || key == "removable") return Flag(key, value, s.rmb);
        if (key == "ansi") return NumberInto(key, value, 7, s.ansi);
        // These widths match the vendor, product and revision fields of standard SCSI inquiry
        // data.
        if (key == "vendor") return Text(key, value, 8, s.vendor);
        if (key == "model" || key == "product") return Text(key, value, 16, s.model);
        if (key == "revision") return Text(key, value, 4, s.revision);
        // Raw bytes are kept as given, 1 to 255 of them, and rawInquiry records that they were
        // supplied.
        if (key == "inquiry") {
            s.rawInquiry = true;
            if (!Hex(key, value, s.inquiry)) return false;
            if (s.inquiry.empty() || s.inquiry.size() > 255) return Fail("inquiry: 1 to 255 bytes");
            return true;
        }
        if (key == "inquiry-length") {
            if (!NumberInto(key, value, 255, s.inquiryLength)) return false;
            // Values below 36 are refused here; shorter data has to be given as raw bytes through
            // "inquiry".
            if (s.inquiryLength < 36)
                return Fail("inquiry-length: at least 36 (use inquiry = for fewer)");
            return true;
        }
        if (key == "protocol") {
            std::string v = Lower(value);
            if (v != "flash" && v != "none") return Fail("protocol: flash or none");
            s.flashProtocol = v == "flash";
            return true;
        }
        if (key == "type-code") {
            // Only the length is checked; unlike Text, the characters are not limited to printable
            // ASCII.
            if (value.size() != 6) return Fail("type-code: exactly six characters");
            s.typeCode = value;
            return true;
        }
        // The offset is checked against flash-size in Finish, because the two keys may come in
        // either order.
        if (key == "type-code-offset") return NumberInto(key, value, 0xFFFFFFFu, s.typeCodeOffset);
        if (key == "flash-size") {
            if (!NumberInto(key, value, 0x4000000u, s.flashSize)) return false;
            if (s.flashSize == 0) return Fail("flash-size: more than 0");
            return true;
        }
        if (key == "flash-file") {
            if (value.empty()) return Fail("flash-file: a path is needed");
            // The path is resolved against the description's folder now, and flashFileLine keeps
            // the line where it was given.
            s.flashFile = FromBaseDir(value);
            s.flashFileLine = m_line;
            return true;
        }
        // Each key's position is the phase index into phaseMs, with the same order as kPhases in
        // DriveFault. The cap of 86400000 ms is one day.
        static const char* const kPhaseKeys[] = {"checking-ms", "erasing-ms", "writing-ms",
                                                 "verifying-ms"};
        for (int p = 0; p < 4; ++p)
            if (key == kPhaseKeys[p]) return NumberInto(key, value, 86400000u, s.phaseMs[p]);
        // This sets all four phases at once, so the order of lines matters: "phase-ms = 100"
        // followed by "erasing-ms = 5" leaves erasing at 5 and the rest at 100, while the reverse
        // order sets all four to 100.
        if (key == "phase-ms") {
            uint32_t ms;
            if (!NumberInto(key, value, 86400000u, ms)) return false;
            std::fill(std::begin(s.phaseMs), std::end(s.phaseMs), ms);
            return true;
        }
        if (key == "outside-write-mode") {
            std::string v = Lower(value);
            if (v != "accept" && v != "refuse") return Fail("outside-write-mode: accept or refuse");
            s.refuseOutsideWriteMode = v == "refuse";
            return true;
        }
        if (key == "wrong-form") {
            std::string v = Lower(value);
            if (v != "accept" && v != "refuse") return Fail("wrong-form: accept or refuse");
            s.acceptWrongForm = v == "accept";
            return true;
        }
        if (key == "medium") {
            std::string v = Lower(value);
            if (v != "present" && v != "absent") return Fail("medium: present or absent");
            s.mediumPresent = v == "present";
            return true;
        }
        if (key == "nt") {
            // The flag is set before the pairs are parsed, and any part not named keeps its
            // default in the address.
            s.onPort = true;
            return Address(key, value, {"port", "bus", "target", "lun"},
                           {&s.nt.port, &s.nt.bus, &s.nt.target, &s.nt.lun});
        }
        if (key == "aspi") {
            s.onAspi = true;
            return Address(key, value, {"adapter", "target", "lun"},
                           {&s.aspi.adapter, &s.aspi.target, &s.aspi.lun});
        }
        if (key == "claimed") return Flag(key, value, s.claimed);
        // Each word becomes an MS-DOS name linked to this drive. A clash with any earlier name
        // anywhere, including one from this same line, fails the whole key.
        if (key == "names") {
            for (const std::string& n : Words(value)) {
                if (NameTaken(n)) return Fail("MS-DOS name '" + n + "' is given twice");
                s.names.push_back(n);
                AddDosName({n, s.name, "\\Device\\" + n, m_line});
            }
            return true;
        }
        // This does the same work as a [letter] section: it appends a DRIVE_CDROM letter entry
        // naming this drive and registers "X:". FindLetter stops the same letter from being
        // claimed in both places.
        if (key == "letter") {
            char c = LetterOf(value);
            if (c == 0) return Fail("letter: '" + value + "' is not a drive letter A to Z");
            if (FindLetter(c)) return Fail(std::string("letter ") + c + " is described twice");
            s.letter = c;
            m_d.letters.push_back({c, DRIVE_CDROM, s.name, "", m_line});
            AddDosName({std::string(1, c) + ":", s.name, "", m_line});
            return true;
        }
        if (key == "scsi1") return Flag(key, value, s.scsi1);
        if (key == "aspi-device-type") return NumberInto(key, value, 31, s.aspiDeviceType);
        if (key == "completion") return Completion(s, value);
        if (key == "completion-delay-ms") return NumberInto(key, value, 86400000u, s.asyncDelayMs);
        if (key == "fault") return DriveFault(s, value);
        return Unknown(key, "drive");
    }

    bool Text(const std::string& key, const std::string& value, size_t max, std::string& out) {
        if (value.size() > max)
            return Fail(key + ": at most " + std::to_string(max) + " characters");
        for (unsigned char c : value)
            if (c < 0x20 || c > 0x7E) return Fail(key + ": printable ASCII only");
        out = value;
        return true;
    }

    // Both fields are cleared first, so each completion line replaces the previous one. "async"
    // alone makes every command asynchronous. "async 28 2A" reads each two-character word as
    // hexadecimal and adds 0x28 and 0x2A. "any" is refused here, because Opcode returns -1 for it.
    bool Completion(DriveSpec& s, const std::string& value) {
        std::vector<std::string> w = Words(value);
        if (w.empty()) return Fail("completion: sync or async");
        std::string mode = Lower(w[0]);
        s.asyncAll = false;
        s.asyncOpcodes.clear();
        if (mode == "sync")
            return w.size() == 1 ? true : Fail("completion: sync takes nothing more");
        if (mode != "async") return Fail("completion: sync or async");
        if (w.size() == 1) s.asyncAll = true;
        for (size_t i = 1; i < w.size(); ++i) {
            int op;
            if (!Opcode(w[i], op) || op < 0)
                return Fail("completion: '" + w[i] + "' is not an operation code");
            s.asyncOpcodes.insert(op);
        }
        return true;
    }

    // "any" gives -1, meaning every opcode. A word of one or two characters is tried as
    // hexadecimal first, so "12" means 0x12 and not twelve, and two hex digits can never exceed
    // 255. Longer words go to ParseNumber as written and are capped at 255.
    static bool Opcode(const std::string& word, int& out) {
        if (Lower(word) == "any") {
            out = -1;
            return true;
        }
        uint64_t n;
        std::string w = word;
        if (w.size() <= 2 && ParseNumber("0x" + w, n)) {  // "E2" or "0": hexadecimal
            out = static_cast<int>(n);
            return true;
        }
        if (!ParseNumber(w, n) || n > 255) return false;
        out = static_cast<int>(n);
        return true;
    }

    // One to three slash-separated hexadecimal parts; the key goes up to 0xF, and ASC and ASCQ up
    // to 0xFF. Parts left out stay 0, so "5/24" gives key 5, ASC 0x24, ASCQ 0.
    bool Sense(const std::string& word, CommandFault& f) {
        std::vector<std::string> parts = Split(word, '/');
        uint64_t v[3] = {0, 0, 0};
        if (parts.size() < 1 || parts.size() > 3) return Fail("sense: KEY/ASC/ASCQ in hexadecimal");
        for (size_t i = 0; i < parts.size(); ++i)
            if (!ParseNumber("0x" + parts[i], v[i]) || v[i] > (i == 0 ? 15u : 255u))
                return Fail("sense: '" + word + "' is not KEY/ASC/ASCQ in hexadecimal");
        f.senseKey = static_cast<uint8_t>(v[0]);
        f.asc = static_cast<uint8_t>(v[1]);
        f.ascq = static_cast<uint8_t>(v[2]);
        return true;
    }

    bool DriveFault(DriveSpec& s, const std::string& value) {
        std::vector<std::string> w = Words(value);
        if (w.empty()) return Fail("fault: what fails?");
        std::string what = Lower(w[0]);
        if (what == "open") {
            // openErrorOnlyForWrite is true only when the optional third word "write" is present.
            if (w.size() < 2 || w.size() > 3) return Fail("fault: open ERROR [write]");
            if (!Error("fault", w[1], s.openError)) return false;
            if (w.size() == 3 && Lower(w[2]) != "write") return Fail("fault: open ERROR [write]");
            s.openErrorOnlyForWrite = w.size() == 3;
            return true;
        }
        if (what == "ioctl" || what == "address") {
            if (w.size() != 2) return Fail("fault: " + what + " ERROR");
            return Error("fault", w[1], what == "ioctl" ? s.ioctlError : s.addressError);
        }
        if (what == "phase") {
            static const char* const kPhases[] = {"checking", "erasing", "writing", "verifying"};
            // The phase name is matched only when it is the single word after "phase"; its index
            // is cast to Phase in the same order as the phase-ms keys.
            for (int p = 0; p < 4; ++p)
                if (w.size() == 2 && Lower(w[1]) == kPhases[p]) {
                    s.failingPhase = static_cast<Phase>(p);
                    return true;
                }
            return Fail("fault: phase checking, erasing, writing or verifying");
        }
        if (what != "command")
            return Fail("fault: open, ioctl, address, phase or command, not '" + w[0] + "'");
        // w[1] is the opcode or "any", and w[2] is the result. "command 28 sense 3/11/0 from 2"
        // sets opcode 0x28, sense 3/0x11/0 and when From 2; i goes from 2 to 4 after the sense,
        // and OccurrenceFrom takes it to 6.
        CommandFault f;
        if (w.size() < 3 || !Opcode(w[1], f.opcode))
            return Fail("fault: command OPCODE|any RESULT [nth N | from N]");
        size_t i = 2;
        std::string result = Lower(w[i]);
        if (result == "no-answer") {
            f.kind = CommandFault::NoAnswer;
            ++i;
        } else if (result == "sense") {
            // When the word exists but Sense fails, Sense has already written its message, so
            // plain false keeps that message instead of overwriting it; the same pattern follows
            // for status and hastat.
            if (i + 1 >= w.size() || !Sense(w[i + 1], f))
                return i + 1 >= w.size() ? Fail("sense needs KEY/ASC/ASCQ") : false;
            i += 2;
        } else if (result == "status") {
            if (i + 1 >= w.size() || !NumberInto("status", w[i + 1], 255, f.status))
                return i + 1 >= w.size() ? Fail("status needs a value") : false;
            i += 2;
            if (i < w.size() && Lower(w[i]) == "sense") {
                if (i + 1 >= w.size()) return Fail("sense needs KEY/ASC/ASCQ");
                if (!Sense(w[i + 1], f)) return false;
                i += 2;
            }
        } else if (result == "hastat") {
            f.kind = CommandFault::HostStatus;
            if (i + 1 >= w.size() || !NumberInto("hastat", w[i + 1], 255, f.hostStatus))
                return i + 1 >= w.size() ? Fail("hastat needs a value") : false;
            // 0 is refused because it would not be a failure; the ioctl branch below refuses 0 for
            // the same reason.
            if (f.hostStatus == 0) return Fail("hastat: 0 is no failure");
            i += 2;
        } else if (result == "ioctl") {
            f.kind = CommandFault::IoError;
            if (i + 1 >= w.size()) return Fail("ioctl needs an error code");
            if (!Error("ioctl", w[i + 1], f.ioError)) return false;
            if (f.ioError == 0) return Fail("ioctl: 0 is no failure");
            i += 2;
        } else {
            return Fail("fault: result is status, sense, hastat, ioctl or no-answer, not '" + w[i] +
                        "'");
        }
        // An optional occurrence clause may end the line; anything after it is refused.
        if (!OccurrenceFrom(w, i, f.when)) return false;
        if (i != w.size()) return Fail("fault: unexpected '" + w[i] + "'");
        s.commandFaults.push_back(f);
        return true;
    }

    bool PortKey(PortSpec& p, const std::string& key, const std::string& value) {
        // At least one bus is required.
        if (key == "buses") {
            if (!NumberInto(key, value, 255, p.buses)) return false;
            return p.buses == 0 ? Fail("buses: at least 1") : true;
        }
        if (key == "initiator") return NumberInto(key, value, 255, p.initiator);
        // Raw bytes replace generated bus data, and rawBusInfo records that they were given.
        if (key == "bus-info") {
            p.rawBusInfo = true;
            if (!Hex(key, value, p.busInfo)) return false;
            return p.busInfo.empty() ? Fail("bus-info: at least 1 byte") : true;
        }
        if (key == "fault") {
            std::vector<std::string> w = Words(value);
            // Both fault forms have exactly two words, so the count is checked once before
            // choosing between them.
            if (w.size() != 2) return Fail("fault: open ERROR or inquiry-data ERROR");
            std::string what = Lower(w[0]);
            if (what == "open") return Error("fault", w[1], p.openError);
            if (what == "inquiry-data") return Error("fault", w[1], p.inquiryDataError);
            return Fail("fault: open ERROR or inquiry-data ERROR");
        }
        return Unknown(key, "port");
    }

    bool LetterKey(LetterSpec& l, const std::string& key, const std::string& value) {
        // Names are matched in lower case to the Windows DRIVE_* drive types; any other value must
        // be a number up to 0xFFFFFFFF.
        if (key == "type") {
            static const std::map<std::string, UINT> kTypes = {
                {"unknown", DRIVE_UNKNOWN},     {"no-root", DRIVE_NO_ROOT_DIR},
                {"removable", DRIVE_REMOVABLE}, {"fixed", DRIVE_FIXED},
                {"remote", DRIVE_REMOTE},       {"cdrom", DRIVE_CDROM},
                {"ramdisk", DRIVE_RAMDISK}};
            auto it = kTypes.find(Lower(value));
            if (it != kTypes.end()) {
                l.type = it->second;
                return true;
            }
            return NumberInto(key, value, 0xFFFFFFFFu, l.type);
        }
        // The "X:" name registered by the header is given the same drive, so Finish checks it too.
        // The letter's line moves to this key, so an unknown drive is reported here rather than at
        // the header.
        if (key == "drive") {
            l.drive = value;
            l.line = m_line;
            for (DosNameSpec& n : m_d.dosNames)
                if (n.name == std::string(1, l.letter) + ":") n.drive = value;
            return true;
        }
        if (key == "target") {
            l.target = value;
            return true;
        }
        return Unknown(key, "letter");
    }

    // A target given here replaces the device path the header set. The drive reference is checked
    // in Finish and reported at this line.
    bool DosDeviceKey(DosNameSpec& n, const std::string& key, const std::string& value) {
        if (key == "target") {
            n.target = value;
            return true;
        }
        if (key == "drive") {
            n.drive = value;
            n.line = m_line;
            return true;
        }
        return Unknown(key, "dos-device");
    }

    bool AspiKey(const std::string& key, const std::string& value) {
        AspiSpec& a = m_d.aspi;
        // Matched in lower case, so the entry-point names may be written in any case. "none"
        // clears both flags, and a single name sets only its own flag.
        if (key == "entry-points") {
            std::string v = Lower(value);
            a.hasSupportInfo = v == "both" || v == "getaspi32supportinfo";
            a.hasSendCommand = v == "both" || v == "sendaspi32command";
            if (v != "none" && !a.hasSupportInfo && !a.hasSendCommand)
                return Fail("entry-points: both, none, GetASPI32SupportInfo or SendASPI32Command");
            return true;
        }
        if (key == "adapters") return NumberInto(key, value, 255, a.adapterCount);
        // rawSupportInfo marks that the value was given instead of being derived.
        if (key == "support-info") {
            a.rawSupportInfo = true;
            return NumberInto(key, value, 0xFFFFFFFFu, a.supportInfo);
        }
        if (key == "path") {
            a.path = value;
            return true;
        }
        return Unknown(key, "aspi");
    }

    bool AdapterKey(AdapterSpec& a, const std::string& key, const std::string& value) {
        // Text limits manager and identifier to 16 printable ASCII characters.
        if (key == "scsi-id") return NumberInto(key, value, 255, a.scsiId);
        if (key == "manager") return Text(key, value, 16, a.manager);
        if (key == "identifier") return Text(key, value, 16, a.identifier);
        if (key == "max-targets") return NumberInto(key, value, 255, a.maxTargets);
        if (key == "inquiry") {
            std::string v = Lower(value);
            if (v != "answers" && v != "fails") return Fail("inquiry: answers or fails");
            a.answers = v == "answers";
            return true;
        }
        return Unknown(key, "adapter");
    }

    // A relative file name is taken from the description's folder.
    std::string FromBaseDir(const std::string& path) const {
        // path[0] needs a non-empty path; both callers refuse an empty path first. Only a leading
        // '/' counts as absolute, and an empty baseDir leaves relative paths as they are.
        return path[0] == '/' || m_d.baseDir.empty() ? path : m_d.baseDir + "/" + path;
    }

    // "[file PATH]": the path is the rest of the header, so it may hold blanks.
    bool FileSection(const std::string& header) {
        // The kind word ends at the first blank or tab, and the trimmed rest is the path; "file"
        // alone leaves it empty.
        const size_t blank = header.find_first_of(" \t");
        const std::string path = blank == std::string::npos ? "" : Trim(header.substr(blank));
        if (path.empty()) return Fail("[file] needs a path");
        const std::string full = FullPath(FromBaseDir(path));
        // Duplicates are found on the FullPath result, and that result is the path that gets
        // stored.
        if (!m_filePaths.insert(full).second) return Fail("file '" + path + "' is described twice");
        m_kind = Kind::File;
        m_d.files.emplace_back();
        m_d.files.back().path = full;
        m_d.files.back().line = m_line;
        return true;
    }

    // "fault" is the only key, and each line sets one fault. Repeating a flag fault changes
    // nothing, and a later read-at replaces the earlier offset.
    bool FileKey(FileSpec& f, const std::string& key, const std::string& value) {
        if (key != "fault") return Unknown(key, "file");
        std::vector<std::string> w = Words(value);
        const std::string what = w.empty() ? std::string() : Lower(w[0]);
        if (what == "read-at") {
            uint64_t offset;
            if (w.size() != 2 || !ParseNumber(w[1], offset))
                return Fail("fault: read-at needs an offset, a number");
            f.faults.readFailsFrom = offset;
            return true;
        }
        // An empty value gives an empty name, which falls through to nullptr and the message
        // below.
        bool* fault = what == "open"     ? &f.faults.open
                      : what == "status" ? &f.faults.status
                      : what == "seek"   ? &f.faults.seek
                                         : nullptr;
        if (fault == nullptr)
            return Fail("fault: open, status, seek or read-at OFFSET, not '" +
                        (w.empty() ? std::string() : w[0]) + "'");
        if (w.size() != 1) return Fail("fault: " + what + " takes nothing more");
        *fault = true;
        return true;
    }

    // Checks that need the whole text: references between sections.
    bool Finish() {
        // This runs after the last line because a letter or name may refer to a drive described
        // further down; m_line is moved to the referring entry so the message points at it.
        for (const LetterSpec& l : m_d.letters)
            if (!l.drive.empty() && m_driveNames.count(l.drive) == 0) {
                m_line = l.line;
                return Fail(std::string("letter ") + l.letter + " names drive '" + l.drive +
                            "', which is not described");
            }
        for (const DosNameSpec& n : m_d.dosNames)
            if (!n.drive.empty() && m_driveNames.count(n.drive) == 0) {
                m_line = n.line;
                return Fail("MS-DOS name '" + n.name + "' names drive '" + n.drive +
                            "', which is not described");
            }
        // The first drive at each address, by index: a later one there is a mistake.
        std::map<std::tuple<int, int, int, int>, size_t> onPort;
        std::map<std::tuple<int, int, int>, size_t> onAspi;
        for (size_t i = 0; i < m_d.drives.size(); ++i) {
            const DriveSpec& a = m_d.drives[i];
            // Flash drives need their 36-byte identification block, starting at typeCodeOffset,
            // inside flashSize. The sum is widened so it cannot wrap: offset 0x100 with size 0x120
            // gives 292 > 288 and fails.
            if (a.flashProtocol && static_cast<uint64_t>(a.typeCodeOffset) + 36 > a.flashSize) {
                m_line = a.line;
                return Fail("drive '" + a.name +
                            "': its identification block does not fit its flash");
            }
            // emplace keeps an existing entry, so it yields the index of the first drive at that
            // address, or i when the address is new. If drives 0 and 2 share a port address, then
            // at i = 2 first becomes 0 and both are named. A drive with neither address never
            // collides.
            size_t first = i;
            if (a.onPort) {
                const auto at =
                    onPort.emplace(std::make_tuple(a.nt.port, a.nt.bus, a.nt.target, a.nt.lun), i);
                first = std::min(first, at.first->second);
            }
            if (a.onAspi) {
                const auto at =
                    onAspi.emplace(std::make_tuple(a.aspi.adapter, a.aspi.target, a.aspi.lun), i);
                first = std::min(first, at.first->second);
            }
            if (first != i) {
                m_line = a.line;
                return Fail("drives '" + m_d.drives[first].name + "' and '" + a.name +
                            "' have the same address");
            }
        }
        return true;
    }

    // Keys are stored lower-cased while the spec keeps its spelling. AddDosName does not check for
    // clashes, so callers test NameTaken first where a clash matters.
    bool NameTaken(const std::string& name) const { return m_dosNameKeys.count(Lower(name)) != 0; }
    void AddDosName(DosNameSpec name) {
        m_dosNameKeys.insert(Lower(name.name));
        m_d.dosNames.push_back(std::move(name));
    }

    // Linear scans over the specs; letters are stored upper-case, as is LetterOf's result, so
    // comparing them directly is enough.
    const PortSpec* FindPort(int n) const {
        for (const PortSpec& p : m_d.ports)
            if (p.number == n) return &p;
        return nullptr;
    }
    const LetterSpec* FindLetter(char c) const {
        for (const LetterSpec& l : m_d.letters)
            if (l.letter == c) return &l;
        return nullptr;
    }
    // Returns 0 for "not a letter", which callers test: "d" and "D:" give 'D', while "DD", "1" and
    // "" give 0.
    static char LetterOf(const std::string& s) {
        std::string t = s;
        if (t.size() == 2 && t[1] == ':') t.pop_back();
        if (t.size() != 1 || !std::isalpha(static_cast<unsigned char>(t[0]))) return 0;
        return static_cast<char>(std::toupper(static_cast<unsigned char>(t[0])));
    }

    Description& m_d;
    std::string& m_error;
    // The line being read, counted from 1; Finish moves it back to an entry's line before failing.
    int m_line = 0;
    Kind m_kind = Kind::None;
    // Looked up once per section or name, so a long description is read in linear time.
    std::unordered_set<std::string> m_driveNames;
    std::unordered_set<std::string> m_dosNameKeys;  // lower case: names are not case-sensitive
    // Holds the full paths of file sections, as stored.
    std::unordered_set<std::string> m_filePaths;
};

}  // namespace

// The parse goes into a local Description, and out is replaced only on success, so on failure out
// is untouched and error holds the message. baseDir is set first because FromBaseDir reads it
// while parsing.
bool ParseDescription(const std::string& text, const std::string& baseDir, Description& out,
                      std::string& error) {
    Description d;
    d.baseDir = baseDir;
    if (!Parser(d, error).Run(text)) return false;
    out = std::move(d);
    return true;
}

}  // namespace machine::sim
