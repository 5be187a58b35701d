// Tree editing: adding, inserting, removing, replacing and moving children,
// borrowing, finding by name and by section path, values by section path,
// merging, duplication, and unloading to temporary files and back.
#include <gtest/gtest.h>

#include "XMLTestFiles.h"
#include "reflection/xml/XML.h"

namespace {

// Joins the child names in array order without a separator, so one string shows both order and
// membership: "ownfreshc" stands for own, fresh and c. An unloaded child leaves a null slot, which
// shows as "_" instead of being dereferenced.
std::string Names(XMLElement* e) {
    std::string s;
    for (unsigned i = 0; i < e->GetChildrenNum(); i++) {
        XMLElement* c = e->GetChildren()[i];
        s += c ? c->GetElementName() : std::string("_");
    }
    return s;
}

// Builds a fresh tree on the heap. The caller owns it, so the tests put it straight into a
// unique_ptr.
XMLElement* Abc() {
    XMLElement* r = new XMLElement(nullptr, "r");
    r->AddElement("a");
    r->AddElement("b");
    r->AddElement("c");
    return r;
}

TEST(XMLEditing, InsertMoveRemove) {
    std::unique_ptr<XMLElement> r(Abc());
    // The moved child ends at the target index and those between close up: taking a from 0 to 2
    // turns abc into bca, and taking c from 2 to 0 turns it into cab. The result is the moved
    // child.
    EXPECT_EQ(r->MoveElement(0, 2)->GetElementName(), "a");
    EXPECT_EQ(Names(r.get()), "bca");
    r.reset(Abc());
    r->MoveElement(2, 0);
    EXPECT_EQ(Names(r.get()), "cab");
    // Index 3 lies past the last of three children, so nothing moves and null comes back. The
    // order cab is what the insertions below start from.
    EXPECT_EQ(r->MoveElement(3, 0), nullptr);

    // x was created without a parent, and inserting it sets the parent to r. Index 1 puts it
    // between c and a, while 99 lies past the end and so appends y.
    XMLElement* x = r->InsertElement(1, new XMLElement(nullptr, "x"));
    EXPECT_EQ(x->GetParent(), r.get());
    r->InsertElement(99, new XMLElement(nullptr, "y"));
    EXPECT_EQ(Names(r.get()), "cxaby");

    // The result is the number of children left. Index 9 does not exist, so all five stay; index 1
    // removes x and leaves c, a, b and y.
    EXPECT_EQ(r->RemoveElement(9u), 5);
    EXPECT_EQ(r->RemoveElement(1u), 4);
    XMLElement Stranger(nullptr, "stranger");
    // An element that is not a child gives -1 rather than a count. It lives on the stack here, so
    // it must not be deleted either.
    EXPECT_EQ(r->RemoveElement(&Stranger), -1);
    XMLElement* pKept = nullptr;
    // Unlike RemoveElement, this hands c over to the caller, who must delete it.
    EXPECT_EQ(r->RemoveElementAndKeep(0, &pKept), 3);
    ASSERT_NE(pKept, nullptr);
    EXPECT_EQ(pKept->GetElementName(), "c");
    delete pKept;
    // pKept still holds the address of the deleted element. The call must set it to null even when
    // the index is out of range, or the caller could delete it twice.
    EXPECT_EQ(r->RemoveElementAndKeep(7, &pKept), 3);
    EXPECT_EQ(pKept, nullptr);

    XMLElement* pOld = nullptr;
    // With an output pointer the replaced child a passes to the caller. The null output below
    // gives b back to nobody, and index 3 is refused because only slots 0 to 2 exist.
    EXPECT_TRUE(r->ReplaceElement(0, new XMLElement(nullptr, "n"), &pOld));
    EXPECT_EQ(pOld->GetElementName(), "a");
    delete pOld;
    EXPECT_TRUE(r->ReplaceElement(1, new XMLElement(nullptr, "m"), nullptr));
    EXPECT_FALSE(r->ReplaceElement(3, nullptr, nullptr));
    EXPECT_EQ(Names(r.get()), "nmy");
    EXPECT_EQ(r->RemoveAllElements(), 0);
    EXPECT_EQ(r->GetChildrenNum(), 0u);
}

TEST(XMLEditing, BorrowedChildrenStayWithTheirOwner) {
    std::unique_ptr<XMLElement> Owner(Abc());
    XMLElement* pA = Owner->GetChildren()[0];
    XMLElement* pB = Owner->GetChildren()[1];
    XMLElement* pC = Owner->GetChildren()[2];
    {
        XMLElement Borrower(nullptr, "w");
        Borrower.AddElement("own");
        // An index in range comes back as given, here 0. Index 9 appends b and gives 3, which
        // equals the new number of children and not b's own index, 2.
        EXPECT_EQ(Borrower.BorrowElement(pA, 0), 0);
        EXPECT_EQ(Borrower.BorrowElement(pB, 9), 3);
        // Borrowing leaves the parent pointer alone, so a borrowed child still names its owner as
        // parent.
        EXPECT_EQ(pA->GetParent(), Owner.get());
        EXPECT_EQ(Names(&Borrower), "aownb");
        // The result counts the borrowed children dropped, a and b. The borrower's own child
        // stays.
        EXPECT_EQ(Borrower.ReleaseBorrowedElements(), 2);
        EXPECT_EQ(Names(&Borrower), "own");
        // Removing, replacing, unloading or destroying drops a borrowed
        // child without deleting it.
        Borrower.BorrowElement(pA, 9);
        Borrower.BorrowElement(pB, 9);
        Borrower.BorrowElement(pC, 9);
        // From own, a, b, c this drops a and leaves three. Slot 1 then holds b, which fresh
        // replaces. The borrower is destroyed at the end of the block while it still borrows c.
        EXPECT_EQ(Borrower.RemoveElement(1u), 3);
        EXPECT_TRUE(Borrower.ReplaceElement(1, new XMLElement(nullptr, "fresh"), nullptr));
        EXPECT_EQ(Names(&Borrower), "ownfreshc");
    }
    EXPECT_EQ(Names(Owner.get()), "abc");
    EXPECT_EQ(pA->GetElementName(), "a");
    // Writing to b touches its memory, so a child wrongly deleted by the borrower would show up
    // here, at the latest under an address sanitizer.
    pB->AddVariable("still", "usable");
    EXPECT_EQ(pB->GetVariableNum(), 1u);
}

TEST(XMLEditing, FindingAndSections) {
    XML Doc("<?xml?><r><a x=\"1\"><b/><c/></a><a/></r>", XML_LOAD_MODE_MEMORY_BUFFER);
    XMLElement* r = Doc.GetRootElement();
    // The result is the index of the first match, so the second a is not reported. Names are
    // compared with case, which is why A is not found.
    EXPECT_EQ(r->FindElement("a"), 0);
    EXPECT_EQ(r->FindElement("A"), -1);
    EXPECT_EQ(r->GetChildren()[0]->FindElement("c"), 1);
    EXPECT_EQ(r->GetChildren()[0]->FindVariable("x"), 0);
    // A section path lists child names separated by a backslash, starting below the element it is
    // called on. The empty path therefore gives that element itself, and a step that finds no
    // child gives null.
    EXPECT_EQ(r->GetElementInSection("a\\b"), r->GetChildren()[0]->GetChildren()[0]);
    EXPECT_EQ(r->GetElementInSection(""), r);
    EXPECT_EQ(r->GetElementInSection("a\\zz"), nullptr);

    // The flag creates a missing child. The second call finds the one just made instead of adding
    // another, so r goes from two children to three.
    XMLElement* pNew = r->FindElementZ("new", true);
    ASSERT_NE(pNew, nullptr);
    EXPECT_EQ(r->FindElementZ("new", true), pNew);
    EXPECT_EQ(r->GetChildrenNum(), 3u);
    EXPECT_EQ(r->FindElementZ("none"), nullptr);
    // The new variable takes the default text as its value, and the last argument marks it as
    // temporal.
    XMLVariable* pV = pNew->FindVariableZ("k", true, "dflt", true);
    ASSERT_NE(pV, nullptr);
    EXPECT_EQ(pV->GetValue(), "dflt");
    EXPECT_TRUE(pV->IsTemporal());
    EXPECT_EQ(pNew->FindVariableZ(pV), pV);

    // The last argument asks for case to count. 1 is a match and 0 a mismatch, while -1 means the
    // text ran out first: "ab" has nothing left for the c of "abc", and after "*c" has matched the
    // c of "abcd" the d is left over with no later c to try.
    EXPECT_EQ(XML::DoMatch("Alpha", "a*", false), 1);
    EXPECT_EQ(XML::DoMatch("Alpha", "a*", true), 0);
    EXPECT_EQ(XML::DoMatch("ab", "abc", false), -1);
    EXPECT_EQ(XML::DoMatch("abc", "a?c", true), 1);
    EXPECT_EQ(XML::DoMatch("abcd", "*c", false), -1);
    EXPECT_TRUE(XML::VMatching("anything", "*", true));
    EXPECT_FALSE(XML::VMatching("abc", "b*", false));
}

TEST(XMLEditing, ValuesBySectionPath) {
    XML Doc;
    Doc.LoadText("<r/>");
    // The missing elements a and b are created on the way to the variable.
    EXPECT_EQ(Doc.XMLSetValue("a\\b", "k", "v<1>"), 1);
    XMLElement* pB = Doc.GetRootElement()->GetElementInSection("a\\b");
    ASSERT_NE(pB, nullptr);
    EXPECT_STREQ(pB->GetVariables()[0]->GetStoredValue(), "v&lt;1&gt;");
    // The value decodes to the four characters v<1>, which need five bytes with the zero. The
    // buffer starts filled with x so that any write to it would show; the call still returns the
    // length, 4.
    char acBuffer[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(Doc.XMLGetValue("a\\b", "k", acBuffer, 4), 4u);
    EXPECT_EQ(acBuffer[0], 'x');  // did not fit with its zero
    char acBig[8];
    EXPECT_EQ(Doc.XMLGetValue("a\\b", "k", acBig, 8), 4u);
    EXPECT_STREQ(acBig, "v<1>");
    EXPECT_EQ(Doc.XMLGetValue("a\\c", "k", acBig, 8), 0u);
    EXPECT_EQ(Doc.XMLGetValue("a\\b", "missing", acBig, 8), 0u);
    // A null value deletes the variable. A null name as well deletes the element at the end of the
    // path, but not a above it. pB dangles after that, so the checks go through the path again.
    Doc.XMLSetValue("a\\b", "k", nullptr);
    EXPECT_EQ(pB->GetVariableNum(), 0u);
    Doc.XMLSetValue("a\\b", nullptr, nullptr);
    EXPECT_EQ(Doc.GetRootElement()->GetElementInSection("a\\b"), nullptr);
    EXPECT_NE(Doc.GetRootElement()->GetElementInSection("a"), nullptr);
    // A name the start-tag rule cannot keep stops there.
    EXPECT_EQ(Doc.XMLSetValue("x y", "k", "v"), 0);
}

TEST(XMLEditing, TemporalItemsAndMerging) {
    XMLElement r(nullptr, "r");
    // AddElement returns the new child, so t1 becomes a child of keep and t2 a child of r. The
    // last constructor argument marks both as temporal.
    r.AddElement("keep")->AddElement(new XMLElement(nullptr, "t1", 0, true));
    r.AddElement(new XMLElement(nullptr, "t2", 0, true));
    r.AddVariable(new XMLVariable("tv", "1", 0, true));
    r.AddVariable("v", "1");
    // With true the removal also goes into descendants, so it counts t1 below keep as well as t2.
    EXPECT_EQ(r.RemoveTemporalElements(true), 2);
    EXPECT_EQ(Names(&r), "keep");
    EXPECT_EQ(r.RemoveTemporalVariables(false), 1);
    EXPECT_EQ(r.GetVariableNum(), 1u);

    XML Target("<?xml?><r a=\"1\"><k x=\"old\"/></r>", XML_LOAD_MODE_MEMORY_BUFFER);
    XML Source("<?xml?><r a=\"2\" b=\"3\"><k x=\"new\" y=\"4\"/><n><deep/></n></r>", XML_LOAD_MODE_MEMORY_BUFFER);
    XMLElement* t = Target.GetRootElement();
    // Without the overwrite flag only what is missing gets added: a stays 1 and b arrives. The two
    // k elements are matched by name and merged in the same way, so x stays old and y is added,
    // while n is copied with its child.
    t->UpdateElement(Source.GetRootElement(), false);
    EXPECT_EQ(t->GetVariableNum(), 2u);
    EXPECT_EQ(t->GetVariables()[0]->GetValue(), "1");
    EXPECT_EQ(t->GetChildren()[0]->FindVariableZ("x")->GetValue(), "old");
    EXPECT_NE(t->GetChildren()[0]->FindVariableZ("y"), nullptr);
    EXPECT_EQ(Names(t), "kn");
    EXPECT_EQ(t->GetChildren()[1]->GetChildrenNum(), 1u);
    t->UpdateElement(Source.GetRootElement(), true);
    EXPECT_EQ(t->GetVariables()[0]->GetValue(), "2");
    EXPECT_EQ(t->GetChildren()[0]->FindVariableZ("x")->GetValue(), "new");
    EXPECT_EQ(Names(Source.GetRootElement()), "kn");  // the source is unchanged
}

TEST(XMLEditing, UnloadAndReload) {
    xmltest::DiskFiles Files;
    XML Doc("<?xml?><r><a v=\"1\">text<b/></a><c/></r>", XML_LOAD_MODE_MEMORY_BUFFER);
    XMLElement* r = Doc.GetRootElement();
    // A full copy taken before any unloading, to compare with the reloaded tree.
    std::unique_ptr<XMLElement> Before(r->Duplicate());
    // The file name is built from the child indexes on the way down from the root, joined by
    // dashes. The slot need not exist: a has just one child, yet slot 5 gets a name.
    EXPECT_EQ(r->GetUnloadedFileName(0), "0.xmltmp");
    EXPECT_EQ(r->GetChildren()[0]->GetUnloadedFileName(5), "0-5.xmltmp");

    ASSERT_TRUE(r->UnloadElement(0));
    // The slot stays as a null, so c keeps index 1.
    EXPECT_EQ(r->GetChildren()[0], nullptr);
    EXPECT_TRUE(Files.Exists("0.xmltmp"));
    EXPECT_TRUE(r->UnloadElement(0));  // already unloaded
    EXPECT_EQ(r->FindElement("a"), -1);  // finders skip the slot
    ASSERT_TRUE(r->ReloadElement(0));
    EXPECT_FALSE(Files.Exists("0.xmltmp"));
    EXPECT_EQ(r->Compare(Before.get()), 0);
    EXPECT_EQ(r->GetChildren()[0]->GetParent(), r);

    // A file of that name that the library did not write blocks unloading
    // and is never read as the child.
    Files.Write("0.xmltmp", "<?xml?><evil/>");
    EXPECT_FALSE(r->UnloadElement(0));
    EXPECT_NE(r->GetChildren()[0], nullptr);
    // The foreign file must go, because slot 0 is unloaded again further down and would still be
    // blocked.
    Files.EraseFile("0.xmltmp");

    // Duplication and export bring unloaded children back first.
    ASSERT_TRUE(r->UnloadElement(1));
    std::unique_ptr<XMLElement> Copy(r->Duplicate());
    EXPECT_EQ(Names(Copy.get()), "ac");
    EXPECT_EQ(Names(r), "ac");
    ASSERT_TRUE(r->UnloadElement(1));
    std::string s;
    r->Export(&s, 1, XML_SAVE_MODE_DEFAULT, XML_TARGET_MODE_MEMORY);
    EXPECT_NE(s.find("<c/>"), std::string::npos);

    // A reload that fails changes nothing and deletes nothing.
    ASSERT_TRUE(r->UnloadElement(1));
    Files.Write("1.xmltmp", "<?xml?><c><broken>");
    EXPECT_FALSE(r->ReloadElement(1));
    EXPECT_EQ(r->GetChildren()[1], nullptr);
    EXPECT_TRUE(Files.Exists("1.xmltmp"));
    XMLElement* pOut = nullptr;
    // There is no element in memory to hand over, so the slot is kept and the count stays at 2.
    EXPECT_EQ(r->RemoveElementAndKeep(1, &pOut), 2);  // the slot stays
    EXPECT_EQ(pOut, nullptr);
    // Removing the slot deletes its temporary file.
    EXPECT_EQ(r->RemoveElement(1u), 1);
    EXPECT_FALSE(Files.Exists("1.xmltmp"));

    // An export with no output still brings unloaded children back.
    ASSERT_TRUE(r->UnloadElement(0));
    r->Export(nullptr, 1, XML_SAVE_MODE_DEFAULT, XML_TARGET_MODE_NONE);
    ASSERT_NE(r->GetChildren()[0], nullptr);
    EXPECT_EQ(r->GetChildren()[0]->GetElementName(), "a");

    // A borrowed child is written out and dropped, never deleted: its owner
    // keeps it, and the borrower reloads a copy of its own.
    XMLElement Owner(nullptr, "owner");
    XMLElement* pLent = Owner.AddElement("<lent k=\"v\"/>");
    XMLElement Borrower(nullptr, "borrower");
    Borrower.BorrowElement(pLent, 0);
    ASSERT_TRUE(Borrower.UnloadElement(0));
    EXPECT_EQ(Owner.GetChildren()[0], pLent);
    EXPECT_EQ(pLent->GetVariables()[0]->GetValue(), "v");
    ASSERT_TRUE(Borrower.ReloadElement(0));
    XMLElement* pCopy = Borrower.GetChildren()[0];
    // The reloaded child is a new object equal to the lent one, so the two trees no longer share
    // it.
    EXPECT_NE(pCopy, pLent);
    EXPECT_EQ(pCopy->Compare(pLent), 0);

    // Unloading fails cleanly where the file cannot be written.
    Files.m_bRefuseWrites = true;
    // The child may leave memory only once its file is written; otherwise a failed write would
    // lose it.
    EXPECT_FALSE(r->UnloadElement(0));
    EXPECT_NE(r->GetChildren()[0], nullptr);
}

TEST(XMLEditing, ClearingDeletesTemporaryFiles) {
    xmltest::DiskFiles Files;
    {
        // The inner block destroys the document while its second child is still unloaded. Files
        // outlives it, so the check after the block can look for the file.
        XML Doc("<?xml?><r><a/><b/></r>", XML_LOAD_MODE_MEMORY_BUFFER);
        ASSERT_TRUE(Doc.GetRootElement()->UnloadElement(1));
        EXPECT_TRUE(Files.Exists("1.xmltmp"));
    }
    EXPECT_FALSE(Files.Exists("1.xmltmp"));
}

}  // namespace
