// Real XML that Debian ships, parsed by the library and by Python's
// xml.etree: element names, attributes and text contents must agree.
#include <gtest/gtest.h>

#include <glob.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "XMLTestFiles.h"
#include "reflection/xml/XML.h"

namespace {

// Keeps each record on one line, since the dumps are compared line by line. The backslash is
// doubled so that a real line break, written as a backslash and n, differs from text that holds
// those two characters.
std::string Escape(const std::string& s) {
    std::string r;
    for (char c : s) {
        if (c == '\\') r += "\\\\";
        else if (c == '\n') r += "\\n";
        else r.push_back(c);
    }
    return r;
}

// Line ends as etree reports them (CR LF and lone CR become LF).
std::string Lines(const std::string& s) {
    std::string r;
    for (size_t i = 0; i < s.size(); i++) {
        if (s[i] == '\r') {
            r.push_back('\n');
            // Skips the LF of a CR LF pair, so that the pair gives one line break and not two.
            if (i + 1 < s.size() && s[i + 1] == '\n') i++;
        } else {
            r.push_back(s[i]);
        }
    }
    return r;
}

// XML parsers such as etree turn tabs and line breaks in attribute values into spaces, so the same
// is done here, one space for each character. Only backslashes are then left for Escape to change.
std::string AttributeText(const std::string& s) {
    std::string r;
    for (char c : s) r.push_back(c == '\t' || c == '\n' || c == '\r' ? ' ' : c);
    return Escape(r);
}

// Writes the tree depth first, one record a line. <r a="1">x<k/>y</r> gives E r, A a=1, T x, E k,
// /, T y, /. Every child must be loaded, because a null slot would be dereferenced.
void Dump(XMLElement* e, std::vector<std::string>& rOut) {
    rOut.push_back("E " + Escape(e->GetElementName()));
    for (unsigned i = 0; i < e->GetVariableNum(); i++) {
        const std::string strName = e->GetVariables()[i]->GetName();
        if (strName == "xmlns" || strName.rfind("xmlns:", 0) == 0) continue;  // declarations, not attributes
        rOut.push_back("A " + Escape(e->GetVariables()[i]->GetName()) + "=" +
                       AttributeText(e->GetVariables()[i]->GetValue()));
    }
    // Contents in document order: by position among the children.
    std::vector<XMLContent*> Contents(e->GetContents(), e->GetContents() + e->GetContentsNum());
    // The position of a content is the number of children before it. The sort is stable so that
    // several texts at one position keep their order.
    std::stable_sort(Contents.begin(), Contents.end(),
                     [](XMLContent* a, XMLContent* b) { return a->GetEP() < b->GetEP(); });
    size_t c = 0;
    // Runs one step past the last child, to write the texts that follow it. That last step takes
    // all that remain, whatever their position.
    for (unsigned i = 0; i <= e->GetChildrenNum(); i++) {
        while (c < Contents.size() && (i == e->GetChildrenNum() || Contents[c]->GetEP() <= static_cast<int>(i)))
            rOut.push_back("T " + Escape(Lines(Contents[c++]->GetValue())));
        if (i < e->GetChildrenNum()) Dump(e->GetChildren()[i], rOut);
    }
    // The closing record tells a nested element from a sibling, which would otherwise give the
    // same lines.
    rOut.push_back("/");
}

// A file that cannot be opened gives an empty list, which the caller reports as a failure.
std::vector<std::string> ReadLines(const std::string& strPath) {
    std::ifstream In(strPath);
    std::vector<std::string> a;
    std::string s;
    while (std::getline(In, s)) a.push_back(s);
    return a;
}

// Accepts non-empty regular files and follows symbolic links. The read permission is not tested.
bool Readable(const std::string& strPath) {
    struct stat st;
    return stat(strPath.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
}

TEST(XMLEtree, DebianFilesAgreeWithPython) {
    // A machine without Python skips the test rather than failing it.
    if (system("python3 -c 'import xml.etree.ElementTree' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3 with xml.etree is not available";
    std::vector<std::string> Candidates = {
        "/etc/fonts/fonts.conf",
        "/usr/share/xml/iso-codes/iso_3166-1.xml",
        "/usr/share/xml/iso-codes/iso_639-3.xml",
        "/usr/share/xml/iso-codes/iso_4217.xml",
        "/usr/share/xml/iso-codes/iso_15924.xml",
        "/usr/share/X11/xkb/rules/evdev.xml",
        "/usr/share/mime/packages/freedesktop.org.xml",
        "/usr/share/metainfo/org.freedesktop.appstream.cli.metainfo.xml",
        "/usr/share/dbus-1/interfaces/org.freedesktop.PackageKit.xml",
    };
    for (const char* pPattern : {"/etc/fonts/conf.avail/*.conf", "/etc/ImageMagick-6/*.xml"}) {
        glob_t Found;
        if (glob(pPattern, 0, nullptr, &Found) == 0) {
            for (size_t i = 0; i < Found.gl_pathc; i++) Candidates.push_back(Found.gl_pathv[i]);
        } else {
            std::cout << "[ SKIPPED FILE ] nothing matches " << pPattern << "\n";
        }
        // The matched paths were copied into Candidates above, so they outlive the memory released
        // here.
        globfree(&Found);
    }
    std::vector<std::string> Files;
    for (const std::string& s : Candidates) {
        if (Readable(s)) {
            Files.push_back(s);
        } else {
            std::cout << "[ SKIPPED FILE ] " << s << " is not on this machine\n";
        }
    }
    if (Files.empty()) GTEST_SKIP() << "none of the Debian XML files is on this machine";

    xmltest::DiskFiles Disk;
    // The script gets the output directory first and then the files. It numbers its dumps in that
    // order, so the order of Files must not change before the loop below reads 0.dump, 1.dump and
    // so on.
    std::string strCommand = "python3 " MVR_SOURCE_DIR "/tests/reflection/xml/etree_dump.py '" + Disk.m_strRoot + "'";
    for (const std::string& s : Files) strCommand += " '" + s + "'";
    ASSERT_EQ(system(strCommand.c_str()), 0);

    size_t uiCompared = 0, uiElements = 0, uiAttributes = 0, uiTexts = 0;
    for (size_t f = 0; f < Files.size(); f++) {
        SCOPED_TRACE(Files[f]);
        const std::vector<std::string> Expected = ReadLines(Disk.m_strRoot + "/" + std::to_string(f) + ".dump");
        ASSERT_FALSE(Expected.empty());
        // The dump of a file that was not compared starts with SKIP and a reason. No record can be
        // mistaken for it, as records start with E, A, T or a slash.
        if (Expected[0].rfind("SKIP ", 0) == 0) {
            std::cout << "[ SKIPPED FILE ] " << Files[f] << ": etree " << Expected[0].substr(5) << "\n";
            continue;
        }
        XML Doc(Files[f].c_str());  // absolute path through the file system
        ASSERT_NE(Doc.ParseStatus(), 2);
        ASSERT_NE(Doc.GetRootElement(), nullptr);
        std::vector<std::string> Ours;
        Dump(Doc.GetRootElement(), Ours);
        // Finds the first line that differs within the shared length. If there is none, unequal
        // lengths still count as a difference, and the shorter side prints as (end).
        const size_t n = std::min(Ours.size(), Expected.size());
        size_t i = 0;
        while (i < n && Ours[i] == Expected[i]) i++;
        if (i < n || Ours.size() != Expected.size()) {
            // ADD_FAILURE lets the loop go on, so one run reports every file that differs. The
            // totals below cover just the files that agreed.
            ADD_FAILURE() << "first difference at line " << i + 1 << ":\n  ours:  "
                          << (i < Ours.size() ? Ours[i] : "(end)") << "\n  etree: "
                          << (i < Expected.size() ? Expected[i] : "(end)");
            continue;
        }
        uiCompared++;
        for (const std::string& s : Ours) {
            uiElements += s[0] == 'E';
            uiAttributes += s[0] == 'A';
            uiTexts += s[0] == 'T';
        }
        // The library writes what it read so that it reads back the same.
        std::string strText;
        Doc.Save(&strText, XML_SAVE_MODE_DEFAULT);
        XML Again(strText.c_str(), XML_LOAD_MODE_MEMORY_BUFFER);
        EXPECT_EQ(Again.GetRootElement()->Compare(Doc.GetRootElement()), 0);
    }
    std::cout << "compared " << uiCompared << " files: " << uiElements << " elements, " << uiAttributes
              << " attributes, " << uiTexts << " texts\n";
    // Without these checks the test would pass when every file was skipped and nothing had been
    // compared.
    EXPECT_GT(uiCompared, 0u);
    EXPECT_GT(uiElements, 0u);
    EXPECT_GT(uiAttributes, 0u);
    EXPECT_GT(uiTexts, 0u);
}

}  // namespace
