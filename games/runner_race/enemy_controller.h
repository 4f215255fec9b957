#pragma once
// enemyController: a rival runner. Every second it picks a new lane, steering speed and pace at
// random; once the countdown is over it runs towards the 75° mark at that pace.

#include "games/runner_race/race_runner.h"

class enemyController : public raceRunner {
  public:
    float runspeed = 0.3f;

    void onCreate() override;
    void onEnable() override;
    void onFixedStep() override;

  protected:
    float setbackPace() const override { return 70; }

  private:
    engine::Task wander();
};
