#pragma once
// The owner of a particle effect: told when the effect's system has finished.

class IAniParticleListener {
public:
    // particle: the identity of the effect that stopped (AniParticle::GetParticleId).
    virtual void OnParticleStop(int particle) = 0;

protected:
    ~IAniParticleListener() {}
};
