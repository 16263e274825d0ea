/*
 * Declares Lamp with one public method, Light, and forward-declares LampView.
 */
#pragma once
class LampView;
class Lamp
{
public:
    void Light();
};
