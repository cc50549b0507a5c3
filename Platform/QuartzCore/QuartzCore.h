#pragma once
// Core Animation: layers, the renderer, animations, transactions and the display link.
#include <QuartzCore/CAAnimation.h>
#include <QuartzCore/CADisplayLink.h>
#include <QuartzCore/CALayer.h>
#include <QuartzCore/CAMediaTimingFunction.h>
#include <QuartzCore/CARenderer.h>
#include <QuartzCore/CAShapeLayer.h>
#include <QuartzCore/CATransaction.h>
#include <QuartzCore/CATransform3D.h>
#include <QuartzCore/CAValue.h>
