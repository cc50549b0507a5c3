// A layer's two change counters: the content generation moves with anything in its tree, the own
// generation only with its own look and with which sublayers it holds and where they sit.
#include "support/FolioTest.h"

#include <QuartzCore/QuartzCore.h>

#include <functional>

namespace {

class LayerGenerationTest : public FolioTest {
protected:
    void SetUp() override
    {
        FolioTest::SetUp();
        root = CALayer::layer();
        child = CALayer::layer();
        grandchild = CALayer::layer();
        child->addSublayer(grandchild);
        root->addSublayer(child);
        // Layer actions would animate the changes; the counters are what is under test.
        CATransaction::begin();
        CATransaction::setDisableActions(true);
    }
    void TearDown() override
    {
        CATransaction::commit();
        FolioTest::TearDown();
    }
    std::shared_ptr<CALayer> root, child, grandchild;
};

} // namespace

TEST_F(LayerGenerationTest, OwnGenerationMovesWithTheLayersLookAndArrangementOnly)
{
    struct Case {
        const char* what;
        std::function<void()> change;
        bool rootOwn, childOwn, rootContent;
    };
    const std::vector<Case> cases = {
        { "root recoloured", [&] { root->setBackgroundColor(CGColorCreateGenericRGB(1, 0, 0, 1)); }, true, false, true },
        { "child recoloured", [&] { child->setBackgroundColor(CGColorCreateGenericRGB(0, 1, 0, 1)); }, false, true, true },
        { "child moved", [&] { child->setPosition(CGPointMake(40, 40)); }, true, false, true },
        { "grandchild recoloured", [&] { grandchild->setBackgroundColor(CGColorCreateGenericRGB(0, 0, 1, 1)); }, false, false, true },
        { "grandchild moved", [&] { grandchild->setPosition(CGPointMake(5, 5)); }, false, true, true },
        { "child hidden", [&] { child->setHidden(true); }, false, true, true },
        { "sublayer added to root", [&] { root->addSublayer(CALayer::layer()); }, true, false, true },
        { "grandchild removed", [&] { grandchild->removeFromSuperlayer(); }, false, true, true },
    };
    for (const Case& c : cases) {
        const uint64_t rootOwn = root->ownGeneration(), childOwn = child->ownGeneration(), rootContent = root->contentGeneration();
        c.change();
        EXPECT_EQ(root->ownGeneration() != rootOwn, c.rootOwn) << c.what;
        EXPECT_EQ(child->ownGeneration() != childOwn, c.childOwn) << c.what;
        EXPECT_EQ(root->contentGeneration() != rootContent, c.rootContent) << c.what;
    }
}
