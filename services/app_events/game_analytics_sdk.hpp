#pragma once
// GameAnalyticsSdk: the game-analytics SDK's start, as the game scene's controller calls it.
// The first initialisation with a running analytics pipeline is logged and recorded (kind
// "game_analytics"); later calls in the same run do nothing, as a started SDK ignores them.
class GameAnalyticsSdk {
public:
    static void initialize();
    static bool isInitialized();
};
