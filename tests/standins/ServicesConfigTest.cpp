/*
 * Checks the two layers a ServicesConfig is built from: LoadAssets fills it from the shipped
 * resources, then LoadOverrides lays a JSON file on top. A good override changes the members it
 * names and keeps the rest. A bad one must return false, give its reason through the error string
 * and leave the config as it was. Tests take a new config from Shipped, so changes made in one
 * don't reach another.
 */
#include <gtest/gtest.h>

#include "../support/TestDirs.h"
#include "standins/ServicesConfig.h"

using engine::NotifyThread;
using engine::ServicesConfig;

namespace {

// A failed load is reported with its reason but does not stop the test, because ASSERT cannot be
// used in a function that returns a value.
ServicesConfig Shipped() {
    ServicesConfig c;
    std::string error;
    EXPECT_TRUE(c.LoadAssets(LOOPROOM_RESOURCES_DIR, &error)) << error;
    return c;
}

TEST(ServicesConfig, ShippedAssetsDescribeFourNetworks) {
    ServicesConfig c = Shipped();
    for (const std::string& key : ServicesConfig::NetworkKeys()) {
        // Must stop on a missing key: networks[key] further down would insert a default entry, and
        // the checks would then look at that.
        ASSERT_TRUE(c.networks.count(key)) << key;
        EXPECT_TRUE(c.adSettings.count(key)) << key;
    }
    EXPECT_EQ(c.networks["admob"].notifyThread, NotifyThread::Main);
    EXPECT_EQ(c.networks["max"].notifyThread, NotifyThread::Worker);
    EXPECT_FALSE(c.adSettings["max"].value("androidRewardedAdUnitID", "").empty());
    EXPECT_FALSE(c.adSettings["ironSource"].value("androidAppKey", "").empty());
    EXPECT_FALSE(c.adSettings["videoAds"].value("androidGameID", "").empty());
    EXPECT_EQ(c.servicesPlatform, "available");
    EXPECT_EQ(c.remoteConfigUrl, "");
    EXPECT_EQ(c.collectorUrl, "");
}

TEST(ServicesConfig, OverridesChangeOnlyWhatTheyName) {
    ServicesConfig c = Shipped();
    // Read before the overrides load, so the last check compares against the shipped figure. The
    // overrides do name admob, but only for its notifyThread.
    const double admobRevenue = *c.networks["admob"].revenue;
    std::string dir = FreshTestDir("config_overrides");
    std::string path = WriteTextFile(dir + "/services.json", R"({
        "servicesPlatform": "unavailable",
        "remoteConfigUrl": "http://127.0.0.1:8080/config.json",
        "networks": { "max": {"fill": false, "failLoads": 3, "videoSeconds": 2.5, "revenue": null},
                      "admob": {"notifyThread": "worker"} } })");
    std::string error;
    ASSERT_TRUE(c.LoadOverrides(path, &error)) << error;
    EXPECT_EQ(c.servicesPlatform, "unavailable");
    EXPECT_EQ(c.remoteConfigUrl, "http://127.0.0.1:8080/config.json");
    EXPECT_EQ(c.collectorUrl, "");
    EXPECT_FALSE(c.networks["max"].fill);
    EXPECT_EQ(c.networks["max"].failLoads, 3);
    EXPECT_EQ(c.networks["max"].videoSeconds, 2.5);
    // An explicit null leaves revenue without a value, which is different from leaving the member
    // out, as admob does.
    EXPECT_FALSE(c.networks["max"].revenue.has_value());
    EXPECT_EQ(c.networks["max"].loadSeconds, 1.0);  // kept from the asset
    EXPECT_EQ(c.networks["admob"].notifyThread, NotifyThread::Worker);
    EXPECT_EQ(*c.networks["admob"].revenue, admobRevenue);
}

TEST(ServicesConfig, MalformedOverridesAreRejectedWithTheirReason) {
    struct Case {
        const char* text;
        const char* mentions;
    };
    // Each row pairs a file's text with a part of the error it must produce. 18446744073709551615
    // is the largest unsigned 64-bit number: whole, but beyond the signed range, so it must be
    // refused and not wrap round to -1.
    const Case cases[] = {
        {"{ \"servicesPlatform\": ", "not valid JSON"},
        {R"({"networks": {"max": {"revenue": 1e400}}})", "not valid JSON"},  // overflows a double
        {R"({"collectorBatchSize": 18446744073709551615})", "collectorBatchSize must be a whole number"},
        {"[1, 2]", "must be a JSON object"},
        {R"({"servicesPlatform": "maybe"})", "servicesPlatform"},
        {R"({"remoteConfigUrl": 8080})", "remoteConfigUrl must be a string"},
        {R"({"networks": {"unity": {}}})", "networks.unity"},
        {R"({"networks": {"max": {"fill": "yes"}}})", "networks.max.fill must be true or false"},
        {R"({"networks": {"max": {"failLoads": -1}}})", "networks.max.failLoads"},
        {R"({"networks": {"max": {"loadSeconds": -2}}})", "networks.max.loadSeconds must not be negative"},
        {R"({"networks": {"max": {"notifyThread": "ui"}}})", "networks.max.notifyThread"},
        {R"({"networks": {"max": {"fil": true}}})", "networks.max.fil is not a known member"},
        {R"({"colectorUrl": ""})", "colectorUrl is not a known member"},
    };
    std::string dir = FreshTestDir("config_malformed");
    for (const Case& c : cases) {
        // Loaded again for each case, because the loop checks that shipped values survive a failed
        // load, and an earlier case must not affect that.
        ServicesConfig config = Shipped();
        std::string path = WriteTextFile(dir + "/bad.json", c.text);
        std::string error;
        EXPECT_FALSE(config.LoadOverrides(path, &error)) << c.text;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << c.text << " -> " << error;
        EXPECT_NE(error.find(path), std::string::npos) << error;
        EXPECT_EQ(config.servicesPlatform, "available") << "unchanged after a failure";
        EXPECT_TRUE(config.networks["max"].fill);
    }
    ServicesConfig config;
    std::string error;
    // A file that is not there is an error too, not an empty set of overrides.
    EXPECT_FALSE(config.LoadOverrides(dir + "/missing.json", &error));
    EXPECT_NE(error.find("cannot be read"), std::string::npos);
}

}  // namespace
